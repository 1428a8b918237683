import { describe, expect, it } from 'vitest'
import { isFieldSet, isIPv4, isNetmask, isStrongPassword } from './validators'

describe('isIPv4 (IP and gateway)', () => {
  it.each([
    ['192.168.1.10', true],
    ['0.0.0.0', true],
    ['255.255.255.255', true],
    ['10.0.0.256', false],
    ['10.0.0', false],
    ['10.0.0.1.5', false],
    ['10.0.0.01', false],
    ['10.0.0.-1', false],
    ['10.0..1', false],
    [' 10.0.0.1', false],
    ['a.b.c.d', false],
    ['', false],
    [undefined, false],
  ])('%s -> %s', (value, ok) => expect(isIPv4(value)).toBe(ok))
})

describe('isNetmask checks each number by itself', () => {
  it.each([
    ['255.255.255.0', true],
    ['255.255.254.0', true],
    ['255.0.255.0', true],
    ['0.0.0.0', true],
    ['128.192.224.240', true],
    ['248.252.254.255', true],
    ['255.255.255.1', false],
    ['255.255.253.0', false],
    ['255.255.255', false],
    ['255.255.255.0.0', false],
    ['256.0.0.0', false],
    ['', false],
  ])('%s -> %s', (value, ok) => expect(isNetmask(value)).toBe(ok))
})

describe('isStrongPassword', () => {
  it.each([
    ['Abcdefg1', true],
    ['A1bcdefghijklmno', true],
    ['Abcdef1', false],
    ['A1bcdefghijklmnop', false],
    ['abcdefg1', false],
    ['ABCDEFG1', false],
    ['Abcdefgh', false],
    ['Abcdef 12', false],
    ['Abcdef_12', false],
    ['Äbcdefg12', false],
  ])('%s -> %s', (value, ok) => expect(isStrongPassword(value)).toBe(ok))
})

describe('isFieldSet (camera form)', () => {
  it.each([
    [0, {}, true],
    [5, {}, true],
    ['1.2.3.4', {}, true],
    ['', {}, false],
    [undefined, {}, false],
    [null, {}, false],
    [-254, {}, false],
    [-1, {}, false],
    [-1, { allowMinusOne: true }, true],
    [-254, { allowMinusOne: true }, false],
    [-26, { allowMinusOne: true }, true],
  ])('%s %o -> %s', (value, opts, ok) => expect(isFieldSet(value, opts)).toBe(ok))
})
