// Choice lists of the camera form and the format / frame-rate limits of each camera model.

// 0..255 as numbers, then "A".."Z" as -1..-26.
export const labelChoices = [
  ...Array.from({ length: 256 }, (_, i) => ({ label: String(i), value: i })),
  ...Array.from({ length: 26 }, (_, i) => ({ label: String.fromCharCode(65 + i), value: -(i + 1) })),
]

export function labelText(value) {
  const found = labelChoices.find((c) => c.value === value)
  return found ? found.label : '-'
}

// Model values are the panel's list indexes.
export const Model = Object.freeze({ QX610E: 0, QX82_92: 1, QX610_18X: 2, QX620_18X: 3, UNIVERSAL: 4 })
export const modelNames = ['QX610e', 'QX82* QX92*', 'QX610-18X', 'QX620-18X', 'Universal']
export const modelChoices = [Model.UNIVERSAL, Model.QX610E, Model.QX82_92, Model.QX610_18X, Model.QX620_18X].map(
  (v) => ({ label: modelNames[v], value: v }),
)

export const linkTypes = [
  { label: 'VISCAIP', value: 0 },
  { label: 'VISCA485', value: 1 },
]

export const formatNames = ['4k', 'UHD', '1080i', '1080p', '720p', 'PAL', 'NTSC']
export const frameRateNames = ['23.976 fps', '24 fps', '25 fps', '29.97 fps', '30 fps', '50 fps', '59.94 fps', '60 fps']

const F = Object.freeze({ K4: 0, UHD: 1, I1080: 2, P1080: 3, P720: 4 })

const disabledFormatTable = {
  [Model.QX610E]: [0, 5, 6],
  [Model.UNIVERSAL]: [0, 5, 6],
  [Model.QX82_92]: [1, 5, 6],
  [Model.QX610_18X]: [0, 5, 6],
  [Model.QX620_18X]: [0, 1, 5, 6],
}

const qx610eRates = { [F.UHD]: [0, 1], [F.I1080]: [0, 1, 2, 3, 4], [F.P1080]: [0, 1], [F.P720]: [0, 1] }
const disabledRateTable = {
  [Model.QX610E]: qx610eRates,
  [Model.UNIVERSAL]: qx610eRates,
  [Model.QX82_92]: { [F.K4]: [0, 1], [F.I1080]: [0, 1, 2, 3, 4], [F.P720]: [0, 1] },
  [Model.QX610_18X]: {
    [F.UHD]: [0, 1, 4, 7],
    [F.I1080]: [0, 1, 2, 3, 4, 7],
    [F.P1080]: [0, 1, 4, 7],
    [F.P720]: [0, 1, 4, 7],
  },
  [Model.QX620_18X]: { [F.I1080]: [0, 1, 2, 3, 4, 7], [F.P1080]: [0, 1, 4, 7], [F.P720]: [0, 1, 4, 7] },
}

const isModel = (m) => Number.isInteger(m) && m >= 0 && m < modelNames.length

export function disabledFormats(model) {
  return isModel(model) ? disabledFormatTable[model] : []
}

export function disabledFrameRates(model, format) {
  if (!isModel(model)) return []
  return disabledRateTable[model][format] || []
}

// Options for the selects; no model chosen means nothing to choose.
export function formatOptions(model) {
  if (!isModel(model)) return []
  const off = disabledFormats(model)
  return formatNames.map((label, value) => ({ label, value, disabled: off.includes(value) }))
}

export function frameRateOptions(model, format) {
  if (!isModel(model)) return []
  const off = disabledFrameRates(model, format)
  return frameRateNames.map((label, value) => ({ label, value, disabled: off.includes(value) }))
}

// Slot values the panel uses for "not set" are shown as empty in the form. A label of -1 is the
// letter "A", so only -254 is empty there.
export function slotToForm(slot) {
  const empty = (v) => (v === -254 || v === -1 || v === undefined || v === null ? undefined : v)
  return {
    Labelhardid: slot.Labelhardid,
    CamProtocol: slot.CamProtocol,
    Label: slot.Label === -254 || slot.Label === undefined || slot.Label === null ? undefined : slot.Label,
    CamIP: slot.CamIP || '',
    CamID: empty(slot.CamID),
    CamModel: empty(slot.CamModel),
    CamResolution: empty(slot.CamResolution),
    CamFrameRate: empty(slot.CamFrameRate),
  }
}

export const isRs485Slot = (slot) => slot.CamProtocol === 1
export const isIpSlot = (slot) => slot.CamProtocol === 0
