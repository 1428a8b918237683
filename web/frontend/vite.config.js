import { fileURLToPath, URL } from 'node:url'
import { defineConfig } from 'vite'
import vue from '@vitejs/plugin-vue'

export default defineConfig({
  plugins: [vue()],
  define: {
    __VUE_I18N_FULL_INSTALL__: true,
    __VUE_I18N_LEGACY_API__: false,
    __INTLIFY_PROD_DEVTOOLS__: false,
    __VUE_PROD_HYDRATION_MISMATCH_DETAILS__: false,
  },
  base: '/',
  resolve: {
    alias: { '@': fileURLToPath(new URL('./src', import.meta.url)) },
  },
  build: {
    // The logo must stay a file of its own under assets/.
    assetsInlineLimit: 0,
    chunkSizeWarningLimit: 2000,
    reportCompressedSize: false,
  },
  server: {
    // `npm run dev` against a running web service (VOREL_WEB=http://127.0.0.1:8080).
    proxy: Object.fromEntries(
      ['/user', '/board', '/version'].map((p) => [p, process.env.VOREL_WEB || 'http://127.0.0.1:8080']),
    ),
  },
  test: {
    include: ['src/**/*.test.js'],
    environment: 'node',
  },
})
