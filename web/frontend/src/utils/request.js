import axios from 'axios'
import { message } from 'ant-design-vue'
import i18n from '@/i18n'
import { clearToken, getToken } from './storage'
import { describeHttpError } from './httpError'

// One client per API module, all alike. The token goes in "Authorization" as it is,
// without a scheme word: the web service expects the bare token.
export function createClient({ sendToken = true } = {}) {
  const client = axios.create({ baseURL: '/', timeout: 6000 })
  client.interceptors.request.use((config) => {
    const token = sendToken ? getToken() : ''
    if (token) config.headers.Authorization = token
    return config
  })
  client.interceptors.response.use(
    (res) => res.data,
    (err) => {
      const d = describeHttpError(err, i18n.global.t)
      if (d.clearToken) clearToken()
      message[d.type]({ content: d.content, key: d.key })
      return Promise.reject(err)
    },
  )
  return client
}
