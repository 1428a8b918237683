// A locked panel refuses camera assignments; the form stays open with the reason.
import { expect, test } from '@playwright/test'
import { Backend, PANEL_API_PORT } from './backend.js'
import { choose, field, notice, openLoggedIn, shot } from './ui.js'

const backend = new Backend('locked')

test.beforeAll(async () => {
  await backend.start({ panel: true, camsim: true, locked: true })
  backend.report('web', 'users', 'gateway', 'panel', 'camsim')
})
test.afterAll(async () => {
  await backend.stop()
})

test('assigning a camera on a locked panel asks to unlock it', async ({ page }) => {
  const why = backend.missing('web', 'users', 'gateway', 'panel', 'camsim')
  test.skip(!!why, why)
  await openLoggedIn(page, backend)
  await page.getByRole('button', { name: 'Search' }).click()
  const first = page.locator('[data-test="found"] .ant-table-row td:first-child').first()
  const ip = await first.textContent()
  await page.locator(`[data-test="select-${ip}"]`).click()
  await page.locator('[data-test="assign"]').first().click()

  await choose(page, 'form-label', '7', '7')
  await field(page, 'form-id').fill('2')
  await choose(page, 'form-model', 'QX620-18X')
  await choose(page, 'form-resolution', '1080p')
  await choose(page, 'form-framerate', '50 fps')
  await page.locator('[data-test="form-save"]').click()

  await expect(notice(page, 'Please unlock VOREL-PRO and Retry')).toBeVisible()
  await expect(page.locator('[data-test="camera-form"]')).toBeVisible()
  await shot(page, 'camera-locked')

  // Nothing was stored on the panel.
  const list = await (await fetch(`http://127.0.0.1:${PANEL_API_PORT}/camera_manage/Getallocation?Group=1`)).json()
  expect(list.data[0]).toMatchObject({ CamID: -1, CamProtocol: -1 })
})
