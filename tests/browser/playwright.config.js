import { defineConfig } from '@playwright/test'

// Debian's chromium, never a downloaded browser. Playwright gives every launch a fresh
// temporary profile (--user-data-dir) of its own.
const chromium = process.env.VOREL_CHROMIUM || '/usr/bin/chromium'

export default defineConfig({
  testDir: '.',
  testMatch: '*.spec.js',
  timeout: 60_000,
  expect: { timeout: 10_000 },
  workers: 1,
  fullyParallel: false,
  reporter: [['list']],
  outputDir: process.env.VOREL_PLAYWRIGHT_OUT || 'test-results',
  use: {
    browserName: 'chromium',
    headless: true,
    viewport: { width: 1440, height: 900 },
    locale: 'en-US',
    launchOptions: {
      executablePath: chromium,
      args: [
        '--headless',
        '--no-sandbox',
        '--disable-gpu',
        '--disable-quic',
        '--no-first-run',
        '--disable-background-networking',
        '--disable-component-update',
        '--disable-sync',
      ],
    },
  },
})
