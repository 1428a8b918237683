// Field checks shared by the forms. Each returns true when the value is acceptable.

const OCTET = /^(25[0-5]|2[0-4]\d|1\d\d|[1-9]?\d)$/

// Four decimal numbers 0..255 joined by "." (no leading zeros, signs or blanks).
export function isIPv4(value) {
  if (typeof value !== 'string') return false
  const parts = value.split('.')
  return parts.length === 4 && parts.every((p) => OCTET.test(p))
}

const MASK_NUMBERS = new Set(['255', '254', '252', '248', '240', '224', '192', '128', '0'])

// Each of the four numbers is checked by itself: 255.0.255.0 passes.
export function isNetmask(value) {
  if (typeof value !== 'string') return false
  const parts = value.split('.')
  return parts.length === 4 && parts.every((p) => MASK_NUMBERS.has(p))
}

// 8 to 16 letters and digits, at least one lower-case letter, one upper-case letter and one digit.
export function isStrongPassword(value) {
  return (
    typeof value === 'string' &&
    /^[A-Za-z0-9]{8,16}$/.test(value) &&
    /[a-z]/.test(value) &&
    /[A-Z]/.test(value) &&
    /[0-9]/.test(value)
  )
}

// Camera form: 0 is a real value; empty, -254 and -1 mean "not set" (except where -1 is allowed,
// as for the label "A").
export function isFieldSet(value, { allowMinusOne = false } = {}) {
  if (value === 0) return true
  if (value === undefined || value === null || value === '') return false
  if (value === -254) return false
  if (value === -1) return allowMinusOne
  return true
}
