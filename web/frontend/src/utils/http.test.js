import { describe, expect, it } from 'vitest'
import { describeHttpError } from './httpError'
import { neighbourAddresses, reopenUrl, searchPanels } from './addressSearch'
import { afterLoginPath, guardRedirect } from '../router/guard'

const t = (k) => k

describe('describeHttpError', () => {
  it.each([
    [{ response: { status: 401, data: { message: 'invalid or expired jwt' } } }, { type: 'warning', content: 'http.noAuth', key: 401, clearToken: true }],
    [{ response: { status: 403, data: {} } }, { type: 'warning', content: 'http.noPermission', key: 403 }],
    [{ response: { status: 500, data: { message: 'Service Interruption' } } }, { type: 'error', content: 'Service Interruption' }],
    [{ response: { status: 502, data: 'bad gateway' } }, { type: 'error', content: '502' }],
    [{ code: 'ECONNABORTED', message: 'timeout of 6000ms exceeded' }, { type: 'error', content: 'http.timeout', key: 'timeout' }],
    [{ code: 'ERR_NETWORK', message: 'Network Error' }, { type: 'error', content: 'ERR_NETWORK' }],
  ])('%o', (err, expected) => expect(describeHttpError(err, t)).toEqual(expected))
})

describe('route guard', () => {
  it('sends visitors without a login to /login with the target', () => {
    expect(guardRedirect({ path: '/Network', fullPath: '/Network' }, false)).toEqual({ path: '/login', query: { redirect: '/Network' } })
    expect(guardRedirect({ path: '/Network', fullPath: '/Network' }, true)).toBeNull()
    for (const p of ['/login', '/404', '/403', '/error']) expect(guardRedirect({ path: p, fullPath: p }, false)).toBeNull()
  })

  it('returns only to paths inside the app after a login', () => {
    expect(afterLoginPath('/Network')).toBe('/Network')
    expect(afterLoginPath(undefined)).toBe('/')
    expect(afterLoginPath('https://elsewhere.example/')).toBe('/')
    expect(afterLoginPath('//elsewhere.example/')).toBe('/')
  })
})

describe('finding the panel after an address change', () => {
  it('rebuilds the page address on the new IP', () => {
    expect(reopenUrl('http://192.168.1.20:8080/index.html#/Network', '10.1.2.3')).toBe('http://10.1.2.3:8080/index.html#/Network')
    expect(reopenUrl('https://192.168.1.20/#/Network', '10.1.2.3')).toBe('https://10.1.2.3/#/Network')
  })

  it('asks x.y.z.1..254 and keeps the answers that carry the copyright', async () => {
    expect(neighbourAddresses('panel.local')).toEqual([])
    const asked = []
    const probe = async (url) => {
      asked.push(url)
      if (url.includes('//10.0.0.9:81/')) return { data: { copyright: 'kelm' } }
      if (url.includes('//10.0.0.4:81/')) return { data: { copyright: 'other' } }
      if (url.includes('//10.0.0.200:81/')) return { data: { copyright: 'kelm' } }
      throw new Error('timeout')
    }
    const hits = await searchPanels({ protocol: 'http:', hostname: '10.0.0.7', port: '81' }, probe)
    expect(asked).toHaveLength(254)
    expect(asked[0]).toBe('http://10.0.0.1:81/version')
    expect(hits).toEqual(['10.0.0.9', '10.0.0.200'])
    expect(await searchPanels({ protocol: 'http:', hostname: 'localhost', port: '' }, probe)).toEqual([])
  })
})
