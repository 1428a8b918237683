import { describe, expect, it } from 'vitest'
import en from './locales/en'
import zh from './locales/zh'

const keys = (obj, prefix = '') =>
  Object.entries(obj).flatMap(([k, v]) => (typeof v === 'object' ? keys(v, `${prefix}${k}.`) : [`${prefix}${k}`]))

const placeholders = (text) => [...text.matchAll(/\{(\w+)\}/g)].map((m) => m[1]).sort()

describe('messages', () => {
  it('English and simplified Chinese carry the same keys and placeholders', () => {
    expect(keys(zh).sort()).toEqual(keys(en).sort())
    for (const k of keys(en)) {
      const get = (o) => k.split('.').reduce((a, p) => a[p], o)
      expect(placeholders(get(zh)), k).toEqual(placeholders(get(en)))
    }
  })

  it('texts avoid characters the message compiler treats as syntax', () => {
    for (const [name, loc] of [['en', en], ['zh', zh]]) {
      for (const k of keys(loc)) {
        const text = k.split('.').reduce((a, p) => a[p], loc)
        expect(/[@|$%]/.test(text), `${name}:${k}`).toBe(false)
      }
    }
  })
})
