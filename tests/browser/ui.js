// Page steps shared by the browser tests.
import fs from 'node:fs'
import path from 'node:path'
import { expect } from '@playwright/test'
import { screenshotDir } from './backend.js'

export async function shot(page, name) {
  fs.mkdirSync(screenshotDir, { recursive: true })
  await page.screenshot({ path: path.join(screenshotDir, `${name}.png`), fullPage: true })
}

// Messages of the app appear in Ant Design's message box.
export const notice = (page, text) => page.locator('.ant-message-notice', { hasText: text })

export async function login(page, user, password) {
  await page.getByPlaceholder('username').fill(user)
  await page.getByPlaceholder('password').fill(password)
  await page.getByRole('button', { name: 'Login' }).click()
}

export async function openLoggedIn(page, backend, hashPath = '/Camera', user = 'admin') {
  await page.goto(`${backend.webUrl}/#/login`)
  await login(page, user, backend.passwords[user])
  await expect(page).toHaveURL(/#\/Camera$/)
  if (hashPath !== '/Camera') {
    await page.goto(`${backend.webUrl}/#${hashPath}`)
  }
}

export const storedToken = (page) => page.evaluate(() => localStorage.getItem('TOKEN') || '')
