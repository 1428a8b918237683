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

// An input by its data-test name (Ant Design puts the attribute on the input or on its wrapper).
export const field = (page, name) => page.locator(`input[data-test="${name}"], [data-test="${name}"] input`).first()

const openDropdown = '.ant-select-dropdown:not(.ant-select-dropdown-hidden)'

// Picks an option of an Ant Design select by its text.
export async function choose(page, name, option) {
  await page.locator(`[data-test="${name}"]`).click()
  await page.locator(`${openDropdown} .ant-select-item-option[title="${option}"]`).click()
}

// Texts of the disabled options of a select (opens and closes its list).
export async function disabledOptions(page, name) {
  await page.locator(`[data-test="${name}"]`).click()
  const list = page.locator(`${openDropdown} .ant-select-item-option-disabled`)
  await page.locator(openDropdown).waitFor()
  const texts = await list.evaluateAll((els) => els.map((e) => e.getAttribute('title')))
  // A second click closes the list (Escape would also close the dialog around it).
  await page.locator(`[data-test="${name}"]`).click()
  await page.locator(openDropdown).waitFor({ state: 'detached', timeout: 3000 }).catch(() => {})
  return texts
}
