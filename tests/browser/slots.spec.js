// Camera page on a panel whose slot table already holds an IP camera (slot 1) and an
// RS-485 camera (slot 2).
import { expect, test } from '@playwright/test'
import { Backend, PANEL_API_PORT } from './backend.js'
import { choose, field, notice, openLoggedIn, shot } from './ui.js'

const slotTable = `[camdefaultid1]
viscatype=ip
ipstring=127.0.0.11
cammodel=Universal
resolution=1080p
framerate=25 fps
RCPidint=12
camidint=5

[camdefaultid2]
viscatype=485
RCPidint=3
camidint=1
`

const backend = new Backend('slots')

test.beforeAll(async () => {
  await backend.start({
    panel: true,
    camsim: true,
    files: { 'oem/.config/MyApp/ui label data .conf': slotTable },
  })
  backend.report('web', 'users', 'gateway', 'panel', 'camsim')
})
test.afterAll(async () => {
  await backend.stop()
})

test('slot cards, editing an IP slot, and RS-485 slots closed to assignment', async ({ page }) => {
  const why = backend.missing('web', 'users', 'gateway', 'panel', 'camsim')
  test.skip(!!why, why)
  await openLoggedIn(page, backend)
  await expect(page.getByRole('tab')).toHaveCount(10)

  const ipCard = page.locator('[data-test="slot-1"]')
  const rsCard = page.locator('[data-test="slot-2"]')
  await expect(ipCard.locator('.slot-label')).toHaveText('12')
  await expect(ipCard.locator('.slot-link')).toHaveText('127.0.0.11')
  await expect(rsCard.locator('.slot-label')).toHaveText('3')
  await expect(rsCard.locator('.slot-link')).toHaveText('VISCA485')
  await expect(ipCard.locator('[data-test="edit"]')).toBeEnabled()
  await expect(rsCard.locator('[data-test="edit"]')).toBeDisabled()
  await expect(page.locator('[data-test="slot-3"] [data-test="edit"]')).toBeDisabled()
  await shot(page, 'camera-slots')

  await ipCard.locator('[data-test="edit"]').click()
  const form = page.locator('[data-test="camera-form"]')
  await expect(field(page, 'form-ip')).toHaveValue('127.0.0.11')
  await expect(field(page, 'form-id')).toHaveValue('5')
  for (const [name, text] of [['form-label', '12'], ['form-model', 'Universal'], ['form-resolution', '1080p'], ['form-framerate', '25 fps']]) {
    await expect(form.locator(`[data-test="${name}"] .ant-select-selection-item`)).toHaveText(text)
  }
  await choose(page, 'form-framerate', '50 fps')
  await page.locator('[data-test="form-save"]').click()
  await expect(notice(page, 'ok')).toBeVisible()
  await expect(form).toBeHidden()
  const list = await (await fetch(`http://127.0.0.1:${PANEL_API_PORT}/camera_manage/Getallocation?Group=1`)).json()
  expect(list.data[0]).toMatchObject({ CamIP: '127.0.0.11', Label: 12, CamID: 5, CamModel: 4, CamResolution: 3, CamFrameRate: 5 })

  // With an address selected, every slot but the RS-485 one can take it.
  await page.getByRole('button', { name: 'Search' }).click()
  await page.locator('[data-test="select-127.0.0.12"]').click()
  await expect(rsCard.locator('[data-test="assign"]')).toBeDisabled()
  for (const n of [1, 3, 10]) await expect(page.locator(`[data-test="slot-${n}"] [data-test="assign"]`)).toBeEnabled()
  // Pressing the select button again clears the selection.
  await page.locator('[data-test="select-127.0.0.12"]').click()
  await expect(page.locator('[data-test="assign"]')).toHaveCount(0)
})
