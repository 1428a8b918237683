import { createClient } from '@/utils/request'

const http = createClient()

// Plain text: a version such as "1.10" must not be read as the number 1.1.
export const getBoardVersion = () =>
  http.post('/board/GetVersion', null, { responseType: 'text', transformResponse: [(data) => data] })
