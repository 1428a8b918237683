import { createRouter, createWebHashHistory } from 'vue-router'
import NProgress from 'nprogress'
import 'nprogress/nprogress.css'
import { message } from 'ant-design-vue'
import i18n from '@/i18n'
import { isLoggedIn } from '@/utils/storage'
import { guardRedirect } from './guard'
import BasicLayout from '@/layout/BasicLayout.vue'

NProgress.configure({ showSpinner: false })

// Hash history: the web service serves only real files, so every page lives under "/#/...".
export const routes = [
  {
    path: '/',
    component: BasicLayout,
    redirect: '/Camera',
    children: [
      { path: 'Camera', name: 'Camera', component: () => import('@/views/CameraPage.vue'), meta: { menu: 'camera' } },
      { path: 'Network', name: 'Network', component: () => import('@/views/NetworkPage.vue'), meta: { menu: 'network' } },
      { path: 'User', name: 'User', component: () => import('@/views/UserPage.vue'), meta: { menu: 'user' } },
      { path: 'About', name: 'About', component: () => import('@/views/AboutPage.vue'), meta: { menu: 'about' } },
    ],
  },
  { path: '/login', name: 'login', component: () => import('@/views/LoginPage.vue') },
  { path: '/404', name: '404', component: () => import('@/views/NotFoundPage.vue') },
  { path: '/error', name: 'error', component: () => import('@/views/ErrorPage.vue') },
  { path: '/:pathMatch(.*)*', redirect: '/404' },
]

const router = createRouter({ history: createWebHashHistory(), routes })

router.beforeEach((to) => {
  NProgress.start()
  const target = guardRedirect(to, isLoggedIn())
  if (target) {
    message.warning({ content: i18n.global.t('guard.pleaseLogin'), key: 'nologin' })
    return target
  }
  return true
})

router.afterEach(() => NProgress.done())
router.onError(() => NProgress.done())

export default router
