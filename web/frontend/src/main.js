import { createApp } from 'vue'
import {
  Button, Card, Col, ConfigProvider, Empty, Form, Input, InputNumber, Layout, Menu, Modal, Result, Row,
  Select, Spin, Switch, Table, Tabs, Tour,
} from 'ant-design-vue'
import 'ant-design-vue/dist/reset.css'
import App from './App.vue'
import router from './router'
import i18n from './i18n'
import './style.css'

const app = createApp(App)
for (const c of [Button, Card, Col, ConfigProvider, Empty, Form, Input, InputNumber, Layout, Menu, Modal, Result, Row,
  Select, Spin, Switch, Table, Tabs, Tour]) {
  app.use(c)
}
app.use(router).use(i18n).mount('#app')
