import { createClient } from '@/utils/request'

const http = createClient()

export const getBoardVersion = () => http.post('/board/GetVersion')
