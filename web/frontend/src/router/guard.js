// Pages reachable without a login.
const OPEN = new Set(['/login', '/404', '/403', '/error'])

// null: go on; otherwise where to send a visitor who is not logged in.
export function guardRedirect(to, loggedIn) {
  if (loggedIn || OPEN.has(to.path)) return null
  return { path: '/login', query: { redirect: to.fullPath } }
}

// Target after a login: the "redirect" query when it is a path inside the app, else "/".
export function afterLoginPath(redirect) {
  if (typeof redirect === 'string' && redirect.startsWith('/') && !redirect.startsWith('//')) return redirect
  return '/'
}
