import { createClient } from '@/utils/request'

const http = createClient()

export const searchCameras = () => http.get('/board/camera_manage/camSearch')
export const getAllocation = (group) => http.get('/board/camera_manage/Getallocation', { params: { Group: group } })
export const allocateCamera = (slot) => http.post('/board/camera_manage/camallocate', slot)
