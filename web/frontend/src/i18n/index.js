import { createI18n } from 'vue-i18n'
import en from './locales/en'
import zh from './locales/zh'

export const messages = { en, zh }

function browserLocale() {
  const lang = (typeof navigator !== 'undefined' && navigator.language) || 'en'
  return lang.toLowerCase().startsWith('zh') ? 'zh' : 'en'
}

const i18n = createI18n({ legacy: false, locale: browserLocale(), fallbackLocale: 'en', messages })
export default i18n
