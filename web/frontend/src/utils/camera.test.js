import { describe, expect, it } from 'vitest'
import {
  disabledFormats, disabledFrameRates, formatOptions, frameRateOptions, labelChoices, labelText, Model,
  modelChoices, slotToForm,
} from './camera'

const { QX610E, QX82_92, QX610_18X, QX620_18X, UNIVERSAL } = Model

describe('disabled formats per model', () => {
  it.each([
    [QX610E, [0, 5, 6]],
    [UNIVERSAL, [0, 5, 6]],
    [QX82_92, [1, 5, 6]],
    [QX610_18X, [0, 5, 6]],
    [QX620_18X, [0, 1, 5, 6]],
    [undefined, []],
    [-1, []],
    [7, []],
  ])('model %s', (model, off) => {
    expect(disabledFormats(model)).toEqual(off)
    const opts = formatOptions(model)
    expect(opts.filter((o) => o.disabled).map((o) => o.value)).toEqual(off)
  })

  it('offers nothing without a model', () => {
    expect(formatOptions(undefined)).toEqual([])
    expect(frameRateOptions(undefined, 3)).toEqual([])
  })
})

// Rows: model; columns: 4k, UHD, 1080i, 1080p, 720p. PAL and NTSC disable nothing.
const rateTable = [
  [QX610E, [[], [0, 1], [0, 1, 2, 3, 4], [0, 1], [0, 1]]],
  [UNIVERSAL, [[], [0, 1], [0, 1, 2, 3, 4], [0, 1], [0, 1]]],
  [QX82_92, [[0, 1], [], [0, 1, 2, 3, 4], [], [0, 1]]],
  [QX610_18X, [[], [0, 1, 4, 7], [0, 1, 2, 3, 4, 7], [0, 1, 4, 7], [0, 1, 4, 7]]],
  [QX620_18X, [[], [], [0, 1, 2, 3, 4, 7], [0, 1, 4, 7], [0, 1, 4, 7]]],
]

describe('disabled frame rates per model and format', () => {
  it.each(rateTable)('model %s', (model, perFormat) => {
    perFormat.forEach((off, format) => expect(disabledFrameRates(model, format)).toEqual(off))
    expect(disabledFrameRates(model, 5)).toEqual([])
    expect(disabledFrameRates(model, 6)).toEqual([])
  })

  it('QX620-18X: UHD offers all eight rates, 1080p drops 23.976, 24, 30 and 60 fps', () => {
    expect(frameRateOptions(QX620_18X, 1).every((o) => !o.disabled)).toBe(true)
    const off = frameRateOptions(QX620_18X, 3).filter((o) => o.disabled).map((o) => o.label)
    expect(off).toEqual(['23.976 fps', '24 fps', '30 fps', '60 fps'])
  })
})

describe('choice lists', () => {
  it('labels: 0..255 then A..Z as -1..-26', () => {
    expect(labelChoices).toHaveLength(282)
    expect(labelChoices[0]).toEqual({ label: '0', value: 0 })
    expect(labelChoices[255]).toEqual({ label: '255', value: 255 })
    expect(labelText(-1)).toBe('A')
    expect(labelText(-26)).toBe('Z')
    expect(labelText(-254)).toBe('-')
  })

  it('models are listed Universal first with the panel indexes', () => {
    expect(modelChoices.map((m) => [m.label, m.value])).toEqual([
      ['Universal', 4], ['QX610e', 0], ['QX82* QX92*', 1], ['QX610-18X', 2], ['QX620-18X', 3],
    ])
  })

  it('slotToForm empties the panel placeholders but keeps the label "A"', () => {
    const fresh = { CamIP: '', Labelhardid: 11, Label: -254, CamID: -1, CamModel: -1, CamResolution: -1, CamFrameRate: -1, CamProtocol: -1 }
    expect(slotToForm(fresh)).toMatchObject({ Label: undefined, CamID: undefined, CamModel: undefined, Labelhardid: 11 })
    const set = { CamIP: '10.0.0.5', Labelhardid: 5, Label: -1, CamID: 0, CamModel: 4, CamResolution: 3, CamFrameRate: 2, CamProtocol: 0 }
    expect(slotToForm(set)).toMatchObject({ Label: -1, CamID: 0, CamModel: 4, CamResolution: 3, CamFrameRate: 2 })
  })
})
