// Browser app against the real web service alone: login, guard, token handling, user page.
import { expect, test } from '@playwright/test'
import { Backend } from './backend.js'
import { field, login, notice, openLoggedIn, shot, storedToken } from './ui.js'

const backend = new Backend('web')

test.beforeAll(async () => {
  await backend.start()
  backend.report('web', 'users', 'gateway')
})
test.afterAll(async () => {
  await backend.stop()
})
test.beforeEach(() => {
  const why = backend.missing('web', 'users')
  test.skip(!!why, why)
})

test('guard says "please login" and the login returns to the page asked for', async ({ page }) => {
  await page.goto(`${backend.webUrl}/#/Network`)
  await expect(page).toHaveURL(/#\/login\?redirect=(%2F|\/)Network$/)
  await expect(notice(page, 'please login')).toBeVisible()
  await expect(page).toHaveTitle('VOREL-PRO')
  await expect(page.getByRole('heading', { name: 'VOREL-PRO' })).toBeVisible()
  await shot(page, 'login')

  await page.getByRole('button', { name: 'Login' }).click()
  await expect(page.getByText('please enter username')).toBeVisible()
  await expect(page.getByText('please enter password')).toBeVisible()

  await login(page, 'admin', 'wrong-password')
  await expect(notice(page, 'Login fail')).toBeVisible()
  expect(await storedToken(page)).toBe('')

  await page.getByPlaceholder('password').fill(backend.passwords.admin)
  await page.getByPlaceholder('password').press('Enter')
  await expect(page).toHaveURL(/#\/Network$/)
  expect(await storedToken(page)).not.toBe('')
  expect(await page.evaluate(() => localStorage.getItem('X_USERNAME'))).toBe('admin')
  await expect(page.locator('.ant-menu-item-selected')).toHaveText('Network')
})

test('the token goes out bare, and a 401 clears it', async ({ page }) => {
  await openLoggedIn(page, backend, '/User')
  // A token the service did not sign: the next protected call answers 401.
  await page.evaluate(() => localStorage.setItem('TOKEN', 'not-a-valid-token'))
  await field(page, 'old').fill(backend.passwords.admin)
  await field(page, 'new').fill('Abcdefg12')
  await field(page, 'confirm').fill('Abcdefg12')
  const [req, reply] = await Promise.all([
    page.waitForRequest((r) => r.url().endsWith('/user/changePwd')),
    page.waitForResponse((r) => r.url().endsWith('/user/changePwd')),
    page.getByRole('button', { name: 'Submit' }).click(),
  ])
  expect(req.headers().authorization).toBe('not-a-valid-token')
  expect(reply.status()).toBe(401)
  await expect(notice(page, 'No auth')).toBeVisible()
  await expect.poll(() => storedToken(page)).toBe('')

  await page.getByRole('menuitem', { name: 'About' }).click()
  await expect(page).toHaveURL(/#\/login\?redirect=(%2F|\/)About$/)
  await expect(notice(page, 'please login')).toBeVisible()
})

test('layout: menu follows the page, root font size follows the window width', async ({ page }) => {
  await openLoggedIn(page, backend)
  for (const name of ['Camera', 'Network', 'User', 'About']) {
    await page.getByRole('menuitem', { name }).click()
    await expect(page).toHaveURL(new RegExp(`#/${name}$`))
    await expect(page.locator('.ant-menu-item-selected')).toHaveText(name)
    await expect(page.getByRole('button', { name: 'Logout' })).toBeVisible()
    await shot(page, `layout-${name.toLowerCase()}`)
  }
  const rootSize = () => page.evaluate(() => getComputedStyle(document.documentElement).fontSize)
  for (const [width, size] of [[1920, '16px'], [2400, '20px'], [960, '12px']]) {
    await page.setViewportSize({ width, height: 900 })
    await expect.poll(rootSize).toBe(size)
  }
})

test('unknown paths show the 404 page, Back returns', async ({ page }) => {
  await openLoggedIn(page, backend)
  await page.goto(`${backend.webUrl}/#/no/such/page`)
  await expect(page).toHaveURL(/#\/404$/)
  await expect(page.getByText('There are some problems with your operation.')).toBeVisible()
  await shot(page, '404')
  await page.getByRole('button', { name: 'Back' }).click()
  await expect(page).not.toHaveURL(/#\/404$/)

  await page.goto(`${backend.webUrl}/#/error`)
  await expect(page.getByText('There are some problems with your operation.')).toBeVisible()
  await shot(page, 'error')
})

test('Logout asks first, then empties the storage', async ({ page }) => {
  await openLoggedIn(page, backend)
  await page.getByRole('button', { name: 'Logout' }).click()
  await expect(page.getByText('Do you want to logout?')).toBeVisible()
  await shot(page, 'logout-confirm')
  await page.getByRole('button', { name: 'OK' }).click()
  await expect(page).toHaveURL(/#\/login$/)
  expect(await page.evaluate(() => localStorage.length)).toBe(0)
})

// Last in this file: it changes the admin password.
test('User page checks the new password; a change logs the user out', async ({ page }) => {
  const oldPw = backend.passwords.admin
  const newPw = 'Vorel2024x'
  await openLoggedIn(page, backend, '/User')
  const old = field(page, 'old')
  const neu = field(page, 'new')
  const confirm = field(page, 'confirm')

  await page.getByRole('button', { name: 'Submit' }).click()
  await expect(page.getByText('Please input the Old Password')).toBeVisible()

  await old.fill(oldPw)
  await neu.fill(oldPw)
  await confirm.fill('x')
  await page.getByRole('button', { name: 'Submit' }).click()
  await expect(page.getByText('Cannot match old password')).toBeVisible()
  await expect(page.getByText("Two inputs don't match!")).toBeVisible()

  await neu.fill('alllowercase1')
  await page.getByRole('button', { name: 'Submit' }).click()
  await expect(
    page.getByText('8 to 16 characters, at least one uppercase letter and one lowercase letter and one number'),
  ).toBeVisible()
  await shot(page, 'user-checks')

  await neu.fill(newPw)
  await confirm.fill(newPw)
  await page.getByRole('button', { name: 'Submit' }).click()
  await expect(page).toHaveURL(/#\/login/)
  await expect(notice(page, 'ok')).toBeVisible()
  expect(await storedToken(page)).toBe('')

  await login(page, 'admin', oldPw)
  await expect(notice(page, 'Login fail')).toBeVisible()
  await login(page, 'admin', newPw)
  await expect(page).toHaveURL(/#\/Camera$/)
})
