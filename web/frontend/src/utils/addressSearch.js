// Finding the panel again after it changed its address.

// The current page's address with only the host replaced (protocol, port, path, query, fragment kept).
export function reopenUrl(href, ip) {
  const url = new URL(href)
  url.hostname = ip
  return url.href
}

// Addresses x.y.z.1..254 around a dotted host name; [] when the host is not four dot-separated parts.
export function neighbourAddresses(hostname) {
  const parts = String(hostname).split('.')
  if (parts.length !== 4) return []
  const prefix = parts.slice(0, 3).join('.')
  return Array.from({ length: 254 }, (_, i) => `${prefix}.${i + 1}`)
}

// Asks every neighbour's /version at once; resolves to the hits in address order.
// `probe(url)` resolves to the reply body or rejects (time-out, refused).
export async function searchPanels(location, probe) {
  const candidates = neighbourAddresses(location.hostname)
  const port = location.port ? `:${location.port}` : ''
  const results = await Promise.allSettled(
    candidates.map((ip) => probe(`${location.protocol}//${ip}${port}/version`)),
  )
  return candidates.filter((ip, i) => {
    const r = results[i]
    return r.status === 'fulfilled' && r.value && r.value.data && r.value.data.copyright === 'kelm'
  })
}
