// Browser app against the web service, the panel program and the camera simulator.
import { expect, test } from '@playwright/test'
import { Backend, PANEL_API_PORT } from './backend.js'
import { choose, disabledOptions, field, login, notice, openLoggedIn, setDhcp, shot } from './ui.js'

const backend = new Backend('panel')
const panelApi = (p) => fetch(`http://127.0.0.1:${PANEL_API_PORT}${p}`)

test.beforeAll(async () => {
  await backend.start({ panel: true, camsim: true })
  backend.report('web', 'users', 'gateway', 'panel', 'camsim')
})
test.afterAll(async () => {
  await backend.stop()
})

const needs = (...pieces) => {
  const why = backend.missing('web', 'users', 'gateway', ...pieces)
  test.skip(!!why, why)
}

async function searchAndSelect(page) {
  await page.getByRole('button', { name: 'Search' }).click()
  const rows = page.locator('[data-test="found"] .ant-table-row')
  await expect(rows.first()).toBeVisible()
  return rows
}

test('camera search lists the simulator cameras; a found camera goes to a slot', async ({ page }) => {
  needs('panel', 'camsim')
  await openLoggedIn(page, backend)

  // Fresh panel: group 1 slot 1 empty, so only group 1 is offered.
  await expect(page.getByRole('tab')).toHaveCount(1)
  await expect(page.getByRole('tab', { name: 'Group 1' })).toBeVisible()

  const rows = await searchAndSelect(page)
  const found = await rows.locator('td:first-child').allTextContents()
  for (const cam of backend.cameras) expect(found).toContain(cam.ip)
  await expect(page.getByText(`Total: ${found.length}`)).toBeVisible()
  await shot(page, 'camera-search')

  const ip = found[0]
  await page.locator(`[data-test="select-${ip}"]`).click()
  const assign = page.locator('[data-test="assign"]')
  await expect(assign).toHaveCount(10)
  await expect(assign.nth(0)).toBeEnabled()
  for (let i = 1; i < 10; i++) await expect(assign.nth(i)).toBeDisabled()

  await assign.nth(0).click()
  const form = page.locator('[data-test="camera-form"]')
  await expect(form).toBeVisible()
  await expect(field(page, 'form-ip')).toHaveValue(ip)
  await page.locator('[data-test="form-save"]').click()
  await expect(form.getByText('Please input the field')).toHaveCount(5)

  await choose(page, 'form-label', 'A', 'A')
  await field(page, 'form-id').fill('1')
  await choose(page, 'form-model', 'Universal')
  expect(await disabledOptions(page, 'form-resolution')).toEqual(['4k', 'PAL', 'NTSC'])
  await choose(page, 'form-resolution', '1080p')
  expect(await disabledOptions(page, 'form-framerate')).toEqual(['23.976 fps', '24 fps'])
  await choose(page, 'form-framerate', '25 fps')
  await shot(page, 'camera-form')

  await page.locator('[data-test="form-save"]').click()
  await expect(notice(page, 'ok')).toBeVisible()
  await expect(form).toBeHidden()

  const card = page.locator('[data-test="slot-1"]')
  await expect(card.locator('.slot-label')).toHaveText('A')
  await expect(card.locator('.slot-link')).toHaveText(ip)
  await expect(page.getByRole('tab')).toHaveCount(10)
  await expect(page.locator('[data-test="edit"]').first()).toBeEnabled()
  await shot(page, 'camera')

  // The panel itself now lists the camera in slot 1.
  const list = await (await panelApi('/camera_manage/Getallocation?Group=1')).json()
  expect(list.data[0]).toMatchObject({ CamIP: ip, Label: -1, CamID: 1, CamModel: 4, CamResolution: 3, CamFrameRate: 2, CamProtocol: 0 })
})

test('the guided tour walks its seven tips and opens the form', async ({ page }) => {
  needs('panel')
  await openLoggedIn(page, backend)
  await page.getByRole('button', { name: 'Guide' }).click()
  const tour = page.locator('.ant-tour')
  const text = tour.locator('.ant-tour-description')
  await expect(tour.locator('.ant-tour-title')).toHaveText('Tip')
  await expect(text).toHaveText('Click the Search to search for camera IP')
  await shot(page, 'camera-tour')
  const steps = ['Click the + to select an option', 'Select a group', 'Select a label',
    'Click the button to open the form', 'Supplement or modify this information', 'Save it']
  for (const step of steps) {
    await tour.getByRole('button', { name: /Next/ }).click()
    await expect(text).toHaveText(step)
  }
  await expect(page.locator('[data-test="camera-form"]')).toBeVisible()
  await expect(tour.locator('.ant-tour-title')).toHaveText('Tip')
})

test('network page: field checks, then a static address reaches the board commands', async ({ page }) => {
  needs('panel')
  await openLoggedIn(page, backend, '/Network')
  await expect(field(page, 'mac')).toHaveValue('02:00:00:00:00:01')
  await setDhcp(page, false)

  const ip = field(page, 'ip')
  const gateway = field(page, 'gateway')
  const mask = field(page, 'netmask')
  await ip.fill('')
  await gateway.fill('10.0.0.256')
  await mask.fill('255.255.255.1')
  await page.getByRole('button', { name: 'Submit' }).click()
  await expect(page.getByText('Please input the IP')).toBeVisible()
  await expect(page.getByText('Invalid Gateway')).toBeVisible()
  await expect(page.getByText('Invalid SubNetMask')).toBeVisible()
  await shot(page, 'network-checks')

  // Switching DHCP on restores what was read and disables the address fields.
  await setDhcp(page, true)
  await expect(ip).toBeDisabled()
  await expect(page.getByText('Invalid Gateway')).toBeHidden()
  await setDhcp(page, false)

  // Each netmask number is checked by itself; loopback addresses keep the test on this host.
  await ip.fill('127.0.0.2')
  await gateway.fill('127.0.0.1')
  await mask.fill('255.0.255.0')
  await page.getByRole('button', { name: 'Submit' }).click()
  await expect(page.getByText('Invalid SubNetMask')).toBeHidden()
  await expect(notice(page, 'ok')).toBeVisible()
  const port = new URL(backend.webUrl).port
  await expect(page.getByText('We will reopen the webpage with the address')).toBeVisible()
  await expect(page.getByText(`http://127.0.0.2:${port}/#/Network`)).toBeVisible()
  await shot(page, 'network-reopen')

  await expect.poll(() => backend.boardCommands()).toContain('127.0.0.2')
  expect(backend.boardCommands()).toContain('255.0.255.0')
  await page.getByRole('button', { name: 'OK' }).click()
  await expect(page).toHaveURL(new RegExp(`^http://127\\.0\\.0\\.2:${port}/`))
})

test('network page: switching to DHCP searches the neighbours for the panel again', async ({ page }) => {
  needs('panel')
  await openLoggedIn(page, backend, '/Network')
  await expect(field(page, 'mac')).toHaveValue('02:00:00:00:00:01')
  await setDhcp(page, true)
  await page.getByRole('button', { name: 'Submit' }).click()
  await expect(notice(page, 'ok')).toBeVisible()
  // Every 127.0.0.x reaches this host's web service; whichever answers within the probe time-out
  // first (in address order) is offered.
  const port = new URL(backend.webUrl).port
  await expect(page.getByText('We will reopen the webpage with the address')).toBeVisible({ timeout: 20_000 })
  await expect(page.getByText(new RegExp(`^http://127\\.0\\.0\\.\\d+:${port}/#/Network$`))).toBeVisible()
  await shot(page, 'network-dhcp-found')
  await expect.poll(() => backend.boardCommands()).toContain('udhcpc')
})

test('network page: a host name that is not an address finds nothing and offers a retry', async ({ page }) => {
  needs('panel')
  const port = new URL(backend.webUrl).port
  await page.goto(`http://localhost:${port}/#/login`)
  await login(page, 'admin', backend.passwords.admin)
  await expect(page).toHaveURL(/#\/Camera$/)
  await page.goto(`http://localhost:${port}/#/Network`)
  await expect(field(page, 'mac')).toHaveValue('02:00:00:00:00:01')
  await setDhcp(page, true)
  await page.getByRole('button', { name: 'Submit' }).click()
  await expect(page.getByText('No results were found in the search')).toBeVisible()
  await expect(page.getByText('Please check if the local IP is in the same network segment as the device')).toBeVisible()
  await expect(page.getByRole('button', { name: 'Retry' })).toBeVisible()
  await shot(page, 'network-dhcp-none')
})

test('About shows the panel software version', async ({ page }) => {
  needs('panel')
  const version = (await (await panelApi('/GetVersion')).text()).trim()
  expect(version).not.toBe('')
  await openLoggedIn(page, backend, '/About')
  await expect(page.locator('.ant-result-title')).toHaveText(version)
  await shot(page, 'about')
})
