import axios from 'axios'
import { createClient } from '@/utils/request'

const http = createClient()

export const getNetwork = () => http.get('/board/network_settings')
export const setNetwork = (form) => http.post('/board/network_settings', form)

// Probe of another address while looking for the panel; quiet on failure, no token.
export const probeVersion = (url) => axios.get(url, { timeout: 300 }).then((r) => r.data)
