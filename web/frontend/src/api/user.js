import { createClient } from '@/utils/request'

const open = createClient({ sendToken: false })
const http = createClient()

export const login = (username, password) => open.post('/user/login', { username, password })
export const changePassword = (oldpassword, newpassword, confirmpassword) =>
  http.post('/user/changePwd', { oldpassword, newpassword, confirmpassword })
