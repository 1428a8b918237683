// Page steps shared by the browser tests.
import fs from 'node:fs'
import path from 'node:path'
import { expect } from '@playwright/test'
import { screenshotDir } from './backend.js'

export async function shot(page, name) {
  fs.mkdirSync(screenshotDir, { recursive: true })
  await page.screenshot({ path: path.join(screenshotDir, `${name}.png`), fullPage: true, animations: 'disabled' })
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

const openDropdown = '.ant-select-dropdown:visible'

// Option lists close with an animation; the next select must not be clicked through one.
const listsClosed = (page) => expect(page.locator(openDropdown)).toHaveCount(0)

// Picks an option of an Ant Design select by its text; `typed` filters a searchable select first.
export async function choose(page, name, option, typed = '') {
  await listsClosed(page)
  await page.locator(`[data-test="${name}"]`).click()
  if (typed) await page.keyboard.type(typed)
  await page.locator(`${openDropdown} .ant-select-item-option[title="${option}"]`).click()
  await listsClosed(page)
}

// Texts of the disabled options of a select (opens and closes its list).
export async function disabledOptions(page, name) {
  await listsClosed(page)
  await page.locator(`[data-test="${name}"]`).click()
  await expect(page.locator(openDropdown)).toHaveCount(1)
  const texts = await page
    .locator(`${openDropdown} .ant-select-item-option-disabled`)
    .evaluateAll((els) => els.map((e) => e.getAttribute('title')))
  // A second click closes the list (Escape would also close the dialog around it).
  await page.locator(`[data-test="${name}"]`).click()
  await listsClosed(page)
  return texts
}

// Puts the DHCP switch of the network page into the state wanted.
export async function setDhcp(page, on) {
  const sw = page.locator('[data-test="dhcp"]')
  await expect(sw).toBeVisible()
  if ((await sw.getAttribute('aria-checked')) !== String(on)) await sw.click()
  await expect(sw).toHaveAttribute('aria-checked', String(on))
}
