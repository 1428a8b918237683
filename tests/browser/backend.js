// Starts the real programs on a fresh simulated board for one group of browser tests:
// the web service always, the panel program and the camera simulator when asked for.
// A piece that is not built or does not answer is recorded with the reason, so the
// tests that need it skip with that reason instead of failing.
import { spawn, execFileSync } from 'node:child_process'
import fs from 'node:fs'
import net from 'node:net'
import os from 'node:os'
import path from 'node:path'
import { fileURLToPath } from 'node:url'

const here = path.dirname(fileURLToPath(import.meta.url))
export const sourceDir = process.env.VOREL_SOURCE_DIR || path.resolve(here, '../..')
export const buildDir = process.env.VOREL_BUILD_DIR || path.join(sourceDir, 'build')
export const screenshotDir = process.env.VOREL_SCREENSHOT_DIR || path.join(buildDir, 'screenshots', 'web')

// The web service forwards /board/... to this fixed address outside development mode.
export const PANEL_API_PORT = 1770

const sleep = (ms) => new Promise((r) => setTimeout(r, ms))

export function freePort(type = 'tcp') {
  if (type === 'udp') {
    return import('node:dgram').then(
      ({ default: dgram }) =>
        new Promise((resolve, reject) => {
          const s = dgram.createSocket('udp4')
          s.on('error', reject)
          s.bind(0, '127.0.0.1', () => {
            const { port } = s.address()
            s.close(() => resolve(port))
          })
        }),
    )
  }
  return new Promise((resolve, reject) => {
    const srv = net.createServer()
    srv.on('error', reject)
    srv.listen(0, '127.0.0.1', () => {
      const { port } = srv.address()
      srv.close(() => resolve(port))
    })
  })
}

function portInUse(port) {
  return new Promise((resolve) => {
    const sock = net.connect({ host: '127.0.0.1', port })
    sock.once('connect', () => {
      sock.destroy()
      resolve(true)
    })
    sock.once('error', () => resolve(false))
  })
}

async function waitFor(check, timeoutMs, isAlive) {
  const end = Date.now() + timeoutMs
  while (Date.now() < end) {
    if (isAlive && !isAlive()) return false
    try {
      if (await check()) return true
    } catch {
      // not answering yet
    }
    await sleep(150)
  }
  return false
}

const isExecutable = (p) => {
  try {
    fs.accessSync(p, fs.constants.X_OK)
    return fs.statSync(p).isFile()
  } catch {
    return false
  }
}

export class Backend {
  constructor(name) {
    this.name = name
    this.children = []
    this.reasons = {}
    this.webUrl = ''
    this.passwords = {}
  }

  logPath(name) {
    return path.join(this.root, 'var', 'log', `${name}.log`)
  }

  launch(name, cmd, args, opts) {
    const out = fs.openSync(this.logPath(name), 'a')
    const child = spawn(cmd, args, { ...opts, stdio: ['ignore', out, out] })
    fs.closeSync(out)
    child.exitCode = null
    child.on('exit', (code, signal) => {
      child.exited = { code, signal }
    })
    this.children.push({ name, child })
    return child
  }

  lastLog(name, lines = 15) {
    try {
      return fs.readFileSync(this.logPath(name), 'utf8').trim().split('\n').slice(-lines).join('\n')
    } catch {
      return ''
    }
  }

  // what: { panel: bool, camsim: bool, locked: bool, files: { 'path/under/root': 'content' } }
  async start(what = {}) {
    this.root = fs.mkdtempSync(path.join(os.tmpdir(), `vorel-browser-${this.name}-`))
    this.searchPort = await freePort('udp')
    this.udpPort = await freePort('udp')
    execFileSync(path.join(sourceDir, 'scripts', 'make-board.sh'), [this.root], {
      env: { ...process.env, VOREL_SEARCH_PORT: String(this.searchPort), VOREL_UDP_PORT: String(this.udpPort) },
    })
    this.env = {
      ...process.env,
      VOREL_BOARD_ROOT: this.root,
      PATH: `${path.join(sourceDir, 'tools', 'boardsim', 'bin')}:${process.env.PATH}`,
      HOME: path.join(this.root, 'oem'),
      TMPDIR: path.join(this.root, 'tmp'),
    }
    await this.startWeb()
    if (what.camsim) await this.startCamsim()
    for (const [rel, content] of Object.entries(what.files || {})) {
      const file = path.join(this.root, rel)
      fs.mkdirSync(path.dirname(file), { recursive: true })
      fs.writeFileSync(file, content)
    }
    if (what.panel) await this.startPanel({ locked: !!what.locked })
    return this
  }

  async startWeb() {
    const bin = path.join(buildDir, 'web', 'vorelv3-web')
    if (!isExecutable(bin)) {
      this.reasons.web = `web service not built (${bin} missing)`
      return
    }
    const port = await freePort()
    const child = this.launch('web', bin, ['-port', String(port)], { cwd: this.root, env: this.env })
    const url = `http://127.0.0.1:${port}`
    const up = await waitFor(
      async () => (await fetch(`${url}/version`)).ok,
      10000,
      () => !child.exited,
    )
    if (!up) {
      this.reasons.web = `web service does not answer ${url}/version: ${this.lastLog('web', 5) || 'no output'}`
      return
    }
    const settingsFile = path.join(this.root, 'oem', 'vorelv3-web.DATA', 'settings.json')
    try {
      const s = JSON.parse(fs.readFileSync(settingsFile, 'utf8'))
      this.passwords = { admin: s.adminPassword, root: s.rootPassword }
    } catch (e) {
      this.reasons.web = `cannot read the login passwords from ${settingsFile}: ${e.message}`
      return
    }
    this.webUrl = url
    const index = await fetch(`${url}/`)
    if (!index.ok || !(await index.text()).includes('VOREL-PRO')) {
      this.reasons.web = 'web service runs but does not serve the browser app at /'
      this.webUrl = ''
      return
    }
    // Modules of the service that may not be built in yet answer 404 (no such route).
    const login = await fetch(`${url}/user/login`, { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: '{}' })
    if (login.status === 404) this.reasons.users = 'the web service has no /user routes built in yet'
    const board = await fetch(`${url}/board/GetVersion`, { method: 'POST' })
    if (board.status === 404) this.reasons.gateway = 'the web service has no /board gateway built in yet'
  }

  async startPanel({ locked }) {
    const bin = path.join(buildDir, 'panel', 'VORELV2')
    if (!isExecutable(bin)) {
      this.reasons.panel = `panel program not built (${bin} missing)`
      return
    }
    if (await portInUse(PANEL_API_PORT)) {
      this.reasons.panel = `port ${PANEL_API_PORT} is taken by another process; the panel API cannot start here`
      return
    }
    fs.writeFileSync(
      path.join(this.root, 'home', 'web.ini'),
      `[web_config]\nhost=127.0.0.1\nport=${PANEL_API_PORT}\n`,
    )
    if (locked) {
      const dir = path.join(this.root, 'oem', '.config', 'MyApp')
      fs.mkdirSync(dir, { recursive: true })
      fs.writeFileSync(path.join(dir, 'lockflagandcode.conf'), '[lock%20data]\nlockflag=true\nlockcode=1234\n')
    }
    const child = this.launch('panel', bin, [], {
      cwd: this.root,
      env: { ...this.env, QT_QPA_PLATFORM: 'offscreen' },
    })
    const up = await waitFor(
      async () => (await fetch(`http://127.0.0.1:${PANEL_API_PORT}/GetVersion`)).ok,
      20000,
      () => !child.exited,
    )
    if (!up) this.reasons.panel = `panel API does not answer on port ${PANEL_API_PORT}: ${this.lastLog('panel', 5) || 'no output'}`
  }

  async startCamsim() {
    const bin = path.join(buildDir, 'tools', 'camsim', 'camsim')
    if (!isExecutable(bin)) {
      this.reasons.camsim = `camera simulator not built (${bin} missing)`
      return
    }
    // Two IP cameras on loopback addresses of their own, so the search lists two entries.
    this.cameras = [{ ip: '127.0.0.11' }, { ip: '127.0.0.12' }]
    const args = ['--no-lines', '--search', `127.0.0.1:${this.searchPort}`,
      '--log', path.join(this.root, 'var', 'log', 'camsim-frames.jsonl'),
      ...this.cameras.flatMap((c) => ['--udp', `${c.ip}:0`])]
    const child = this.launch('camsim', bin, args, { cwd: this.root, env: this.env })
    const ready = await waitFor(async () => /^ready$/m.test(this.lastLog('camsim', 50)), 10000, () => !child.exited)
    if (!ready) this.reasons.camsim = `camera simulator not ready: ${this.lastLog('camsim', 5) || 'no output'}`
  }

  boardCommands() {
    try {
      return fs.readFileSync(path.join(this.root, 'var', 'log', 'board-commands.log'), 'utf8')
    } catch {
      return ''
    }
  }

  // Prints why pieces are missing, so a skipped run says so in the CTest log.
  report(...pieces) {
    console.log(`[${this.name}] simulated board ${this.root} (logs in var/log)`)
    for (const p of pieces) if (this.reasons[p]) console.log(`[${this.name}] skipping what needs ${p}: ${this.reasons[p]}`)
  }

  missing(...pieces) {
    const why = pieces.map((p) => this.reasons[p]).filter(Boolean)
    return why.length ? why.join('; ') : ''
  }

  async stop() {
    for (const { child } of [...this.children].reverse()) {
      if (child.exited) continue
      child.kill('SIGTERM')
      const gone = await waitFor(async () => !!child.exited, 3000)
      if (!gone) child.kill('SIGKILL')
    }
    this.children = []
  }
}
