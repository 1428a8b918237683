// Login state in local storage. Logged in while TOKEN is not empty.
export const TOKEN_KEY = 'TOKEN'
export const USERNAME_KEY = 'X_USERNAME'

export const getToken = () => localStorage.getItem(TOKEN_KEY) || ''
export const isLoggedIn = () => getToken() !== ''
export const getUsername = () => localStorage.getItem(USERNAME_KEY) || ''

export function saveLogin(token, username) {
  localStorage.setItem(TOKEN_KEY, token)
  localStorage.setItem(USERNAME_KEY, username)
}

export function clearToken() {
  localStorage.removeItem(TOKEN_KEY)
}

export function logoutStorage() {
  clearToken()
  localStorage.clear()
}
