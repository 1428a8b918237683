// What the user is told about a failed request. `t` translates a message key.
// Returns { type: 'warning' | 'error', content, key?, clearToken? }.
export function describeHttpError(err, t) {
  const res = err && err.response
  if (res) {
    if (res.status === 401) return { type: 'warning', content: t('http.noAuth'), key: 401, clearToken: true }
    if (res.status === 403) return { type: 'warning', content: t('http.noPermission'), key: 403 }
    const body = res.data
    const text = body && typeof body === 'object' && body.message ? String(body.message) : `${res.status}`
    return { type: 'error', content: text }
  }
  if (err && (err.code === 'ECONNABORTED' || err.code === 'ETIMEDOUT')) {
    return { type: 'error', content: t('http.timeout'), key: 'timeout' }
  }
  return { type: 'error', content: String((err && (err.code || err.message)) || 'ERR_NETWORK') }
}
