// The web build in a real browser: headless Chromium driven by puppeteer-core. Serves the page on
// a free loopback port and checks that
//   - the walkthrough replays run in the page (?replay=URL) and exit 0;
//   - real touch events (CDP Input.dispatchTouchEvent) start stage 0 and turn its walls;
//   - progress kept in IndexedDB survives a reload;
//   - the title drawn in the browser matches the desktop build's headless shot;
//   - the contact form reaches the reference contact server at another origin (CORS);
// and prints the budgets: download size (gzip, as served), time to the title's first frame, memory.
//   node tools/web/browser_test.js --site DIR --replays DIR --game ESCAPE --contact-server SERVER
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const zlib = require('zlib');
const {execFileSync, spawn} = require('child_process');
const puppeteer = require('puppeteer-core');
const {serve} = require('./serve.js');

const args = process.argv.slice(2);
const arg = (name) => {
  const i = args.indexOf(name);
  if (i < 0 || !args[i + 1]) throw new Error('missing ' + name);
  return path.resolve(args[i + 1]);
};
const site = arg('--site'), replays = arg('--replays'), game = arg('--game'), contactServer = arg('--contact-server');
const WALKTHROUGHS = ['walk_game00', 'walk_game01', 'walk_game02'];
const WIDTH = 1280, HEIGHT = 720;

function chromiumPath() {
  for (const name of ['chromium', 'chromium-browser']) {
    try { return execFileSync('sh', ['-c', 'command -v ' + name]).toString().trim(); } catch (e) { /* next */ }
  }
  throw new Error('no chromium on PATH (Debian: apt-get install chromium)');
}

// ---- The page

async function openPage(browser, url, {touch = false} = {}) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport({width: WIDTH, height: HEIGHT, deviceScaleFactor: 1, hasTouch: touch});
  const lines = [];
  page.on('console', (m) => lines.push(m.text()));
  page.on('pageerror', (e) => lines.push('page error: ' + e.message));
  page.lines = lines;
  page.context_ = context;
  if (url) await page.goto(url);
  return page;
}

async function closePage(page) { await page.context_.close(); }

// The game's state as the replay runner's dump shows it.
async function state(page) {
  return page.evaluate(() => JSON.parse(Module.ccall('escape_web_state', 'string', [], [])));
}

async function waitForState(page, test, what, timeout = 20000) {
  const end = Date.now() + timeout;
  let last;
  while (Date.now() < end) {
    try { last = await state(page); if (test(last)) return last; } catch (e) { last = String(e); }
    await new Promise((r) => setTimeout(r, 50));
  }
  throw new Error('waited ' + timeout + ' ms for ' + what + '; the state was ' +
                  JSON.stringify(last && last.scene !== undefined ? {scene: last.scene, frame: last.frame} : last) +
                  '\n  console: ' + page.lines.slice(-15).join('\n  console: '));
}

async function waitForGame(page) {
  await page.waitForFunction(() => window.gameStarted === true, {timeout: 60000});
  return waitForState(page, (s) => s.scene === 'Title' && s.frame >= 2, 'the title');
}

// The centre of an object, in page pixels (the world's y axis points up from the bottom).
async function centreOf(page, objectPath) {
  return page.evaluate((p) => {
    const r = JSON.parse(Module.ccall('escape_web_rect', 'string', ['string'], [p]));
    if (!r) return null;
    const box = Module.canvas.getBoundingClientRect();
    return {x: box.left + (r.min_x + r.max_x) / 2 / r.screen_w * box.width,
            y: box.top + (r.screen_h - (r.min_y + r.max_y) / 2) / r.screen_h * box.height};
  }, objectPath);
}

// A finger down and up through the browser's own touch input.
async function touchTap(page, objectPath) {
  const at = await centreOf(page, objectPath);
  if (!at) throw new Error('no object ' + objectPath + ' on screen');
  const cdp = await page.createCDPSession();
  await cdp.send('Input.dispatchTouchEvent', {type: 'touchStart', touchPoints: [{x: at.x, y: at.y, id: 1}]});
  await new Promise((r) => setTimeout(r, 80));
  await cdp.send('Input.dispatchTouchEvent', {type: 'touchEnd', touchPoints: []});
  await cdp.detach();
}

async function runReplay(browser, base, name, extra = '') {
  const page = await openPage(browser, null);
  const started = Date.now();
  await page.goto(base + 'index.html?replay=/replays/' + name + '.replay' + extra);
  await page.waitForFunction(() => window.replayExitStatus !== undefined, {timeout: 300000, polling: 200});
  const rc = await page.evaluate(() => window.replayExitStatus);
  return {page, rc, seconds: (Date.now() - started) / 1000};
}

// ---- Pictures

// Compares two PNGs (as base64) in the page: the share of pixels whose colour differs by more
// than a small step in any channel (the browser's GPU path rounds differently from the software one).
async function pixelDifference(page, pngA, pngB) {
  return page.evaluate(async (a, b) => {
    const load = (b64) => new Promise((ok, bad) => {
      const img = new Image();
      img.onload = () => ok(img);
      img.onerror = () => bad(new Error('not a picture'));
      img.src = 'data:image/png;base64,' + b64;
    });
    const [ia, ib] = [await load(a), await load(b)];
    if (ia.width !== ib.width || ia.height !== ib.height)
      return {error: `sizes differ: ${ia.width}x${ia.height} and ${ib.width}x${ib.height}`};
    const pixels = (img) => {
      const c = document.createElement('canvas');
      c.width = img.width; c.height = img.height;
      const g = c.getContext('2d');
      g.drawImage(img, 0, 0);
      return g.getImageData(0, 0, img.width, img.height).data;
    };
    const pa = pixels(ia), pb = pixels(ib);
    let differing = 0;
    for (let i = 0; i < pa.length; i += 4) {
      if (Math.abs(pa[i] - pb[i]) > 24 || Math.abs(pa[i + 1] - pb[i + 1]) > 24 || Math.abs(pa[i + 2] - pb[i + 2]) > 24)
        ++differing;
    }
    return {share: differing / (pa.length / 4)};
  }, pngA, pngB);
}

function headlessShot(seconds) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'escape-web-shot-'));
  const script = path.join(dir, 'shot.replay');
  fs.writeFileSync(script, `seconds ${seconds}\nshot ${dir}/title.png\n`);
  fs.mkdirSync(path.join(dir, 'data'));
  execFileSync(game, ['--headless', '--size', `${WIDTH}x${HEIGHT}`, '--data-dir', path.join(dir, 'data'), '--replay', script],
               {stdio: ['ignore', 'ignore', 'inherit']});
  const png = fs.readFileSync(path.join(dir, 'title.png'));
  fs.rmSync(dir, {recursive: true, force: true});
  return png;
}

// ---- The contact server

function startContactServer(origin) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'escape-web-contact-'));
  const db = path.join(dir, 'messages.db');
  const child = spawn(contactServer, ['--host', '127.0.0.1', '--port', '0', '--db', db, '--allow-origin', origin],
                      {stdio: ['ignore', 'pipe', 'pipe']});
  let err = '';
  child.stderr.on('data', (d) => { err += d; });
  return new Promise((resolve, reject) => {
    let out = '';
    child.stdout.on('data', (d) => {
      out += d;
      const m = /listening on 127\.0\.0\.1:(\d+)/.exec(out);
      if (m) resolve({url: 'http://127.0.0.1:' + m[1], db, dir, child, log: () => err});
    });
    child.on('exit', (code) => reject(new Error('contact-server ended (' + code + '): ' + err)));
  });
}

// ---- The tests

async function main() {
  const server = await serve(site, '127.0.0.1', 0, {'/replays/': replays});
  const base = `http://127.0.0.1:${server.address().port}/`;
  const browser = await puppeteer.launch({
    executablePath: chromiumPath(), headless: true,
    args: ['--no-sandbox', '--disable-gpu', '--enable-unsafe-swiftshader', '--autoplay-policy=user-gesture-required',
           `--window-size=${WIDTH},${HEIGHT}`],
  });
  const results = [];
  const budgets = [];
  async function test(name, fn) {
    const started = Date.now();
    try {
      const note = await fn();
      results.push(true);
      console.log(`ok   ${name} (${((Date.now() - started) / 1000).toFixed(1)} s)${note ? ': ' + note : ''}`);
    } catch (e) {
      results.push(false);
      console.log(`FAIL ${name}: ${e.stack || e}`);
    }
  }

  try {
    for (const name of WALKTHROUGHS) {
      await test(`${name} runs in the page and exits 0`, async () => {
        const {page, rc, seconds} = await runReplay(browser, base, name);
        const lines = page.lines;
        await closePage(page);
        if (rc !== 0) throw new Error(`exit status ${rc}\n  ${lines.slice(-20).join('\n  ')}`);
        if (!lines.includes('replay exit status 0')) throw new Error('the console has no "replay exit status 0"');
        return `${seconds.toFixed(1)} s`;
      });
    }

    await test('touch events start stage 0 and turn its walls', async () => {
      const page = await openPage(browser, base + 'index.html', {touch: true});
      await waitForGame(page);
      await touchTap(page, 'StartButton00');
      let s = await waitForState(page, (s) => s.scene === 'Game00', 'stage 0 after a touch on its button');
      const room = s.ComObj.pu_escvs[0].act_roomNo;
      // A fade leads into the stage; the arrows take taps once it is over.
      await waitForState(page, (s) => s.timeScale > 0 && s.frame > 90, 'the stage to start');
      await touchTap(page, 'My_GWP_Arrow3_Image');
      s = await waitForState(page, (s) => s.ComObj.pu_escvs[0].act_roomNo === (room + 1) % 4, 'the room to the right');
      await touchTap(page, 'My_GWP_Arrow2_Image');
      await waitForState(page, (s) => s.ComObj.pu_escvs[0].act_roomNo === room, 'the room back to the left');
      await closePage(page);
      return `room ${room} -> ${(room + 1) % 4} -> ${room}`;
    });

    await test('progress survives a reload', async () => {
      // Stage 0 cleared by its walkthrough with the data folder in IndexedDB, then the game
      // loaded afresh in the same browser profile.
      const context = await browser.createBrowserContext();
      const page = await context.newPage();
      await page.setViewport({width: WIDTH, height: HEIGHT});
      page.lines = [];
      page.on('console', (m) => page.lines.push(m.text()));
      await page.goto(base + 'index.html?replay=/replays/walk_game00.replay&data=keep');
      await page.waitForFunction(() => window.replayExitStatus !== undefined, {timeout: 300000, polling: 200});
      const rc = await page.evaluate(() => window.replayExitStatus);
      if (rc !== 0) throw new Error('the walkthrough exited ' + rc);
      const fresh = await context.newPage();
      await fresh.setViewport({width: WIDTH, height: HEIGHT});
      fresh.lines = [];
      fresh.on('console', (m) => fresh.lines.push(m.text()));
      await page.close();
      await fresh.goto(base + 'index.html');
      await waitForGame(fresh);
      const s = await state(fresh);
      await context.close();
      if (s.ComObj.pu_mygmlev !== 1) throw new Error('the title reads progress ' + s.ComObj.pu_mygmlev);
      return 'the title reads progress 1';
    });

    await test('the title in the browser matches the headless shot', async () => {
      const page = await openPage(browser, base + 'index.html');
      const s = await waitForGame(page);
      // Both pictures are taken once the title has settled.
      const settle = 2.0;
      await waitForState(page, (t) => t.frame >= s.frame + settle * 60, 'the title to settle', 30000);
      const browserShot = await page.screenshot({encoding: 'base64', clip: {x: 0, y: 0, width: WIDTH, height: HEIGHT}});
      const headless = headlessShot(settle + 1).toString('base64');
      const d = await pixelDifference(page, browserShot, headless);
      await closePage(page);
      if (d.error) throw new Error(d.error);
      if (!(d.share <= 0.02)) throw new Error(`${(d.share * 100).toFixed(2)} % of the pixels differ (over 2 %)`);
      return `${(d.share * 100).toFixed(2)} % of the pixels differ`;
    });

    await test('the contact form reaches the reference server at another origin', async () => {
      const origin = base.replace(/\/$/, '');
      const contact = await startContactServer(origin);
      try {
        const page = await openPage(browser, base + 'index.html?set=' + encodeURIComponent('web.base_url=' + contact.url));
        await waitForGame(page);
        const click = async (p) => {
          const at = await centreOf(page, p);
          if (!at) throw new Error('no object ' + p);
          await page.mouse.click(at.x, at.y);
        };
        await click('MainCanvas/MyPanel/Btn_AboutUs');
        await waitForState(page, (s) => s.timeScale === 0, 'the About panel');
        await new Promise((r) => setTimeout(r, 600));
        const inspect = (p) => page.evaluate((q) => JSON.parse(Module.ccall('escape_web_inspect', 'string', ['string'], [q])), p);
        // A tap focuses a field in the frame that takes it; keys sent before then go elsewhere.
        const typeInto = async (field, text) => {
          await click(field);
          const end = Date.now() + 5000;
          while (!(await inspect(field)).focused && Date.now() < end) await new Promise((r) => setTimeout(r, 20));
          await page.keyboard.type(text);
        };
        await typeInto('MainCanvas/MyPanel/AboutUsPanel/Abo_InputField_ContactMail', 'player@example.com');
        await typeInto('MainCanvas/MyPanel/AboutUsPanel/Abo_InputField_ContactMsg', 'Sent from a browser.');
        await click('MainCanvas/MyPanel/AboutUsPanel/Btn_MsgSend');
        const status = async () => (await inspect('MainCanvas/MyPanel/AboutUsPanel/Abo_Text_Contact')).text;
        const end = Date.now() + 20000;
        let text = '';
        while (Date.now() < end && (text = await status()) !== 'Sent a Message') await new Promise((r) => setTimeout(r, 100));
        await closePage(page);
        if (text !== 'Sent a Message') throw new Error(`the status line reads "${text}"\n${contact.log()}`);
        const stored = execFileSync(contactServer, ['--db', contact.db, '--list']).toString();
        if (!stored.includes('"mladr":"player@example.com"') || !stored.includes('Sent from a browser.'))
          throw new Error('the server holds: ' + stored);
        return 'stored: ' + stored.trim().split('\n').length + ' message';
      } finally {
        contact.child.kill();
        fs.rmSync(contact.dir, {recursive: true, force: true});
      }
    });

    await test('budgets', async () => {
      // What a browser downloads, compressed as the server sends it.
      let raw = 0, gz = 0;
      const parts = [];
      for (const f of ['index.html', 'escape.js', 'escape.wasm', 'escape.data']) {
        const bytes = fs.readFileSync(path.join(site, f));
        const packed = zlib.gzipSync(bytes, {level: 9}).length;
        raw += bytes.length; gz += packed;
        parts.push(`${f} ${(packed / 1048576).toFixed(2)}`);
      }
      budgets.push(`download: ${(gz / 1048576).toFixed(2)} MiB gzip (${(raw / 1048576).toFixed(2)} MiB raw; MiB gzip: ${parts.join(', ')})`);
      const page = await openPage(browser, null);
      const start = Date.now();
      await page.goto(base + 'index.html');
      await waitForGame(page);
      const firstFrame = await page.evaluate(() => window.titleFirstFrameMs);
      const wall = Date.now() - start;
      budgets.push(`first frame of the title: ${Math.round(firstFrame)} ms after navigation (${wall} ms as the test saw it)`);
      await waitForState(page, (t) => t.frame >= 300, 'five seconds of the title', 30000);
      const cdp = await page.createCDPSession();
      await cdp.send('Performance.enable');
      const metrics = Object.fromEntries((await cdp.send('Performance.getMetrics')).metrics.map((m) => [m.name, m.value]));
      const wasm = await page.evaluate(() => Module.HEAP8.length);
      budgets.push(`memory on the title: wasm heap ${(wasm / 1048576).toFixed(0)} MiB, JavaScript heap ` +
                   `${(metrics.JSHeapUsedSize / 1048576).toFixed(1)} MiB used of ${(metrics.JSHeapTotalSize / 1048576).toFixed(1)} MiB`);
      await closePage(page);
      return '';
    });
  } finally {
    await browser.close();
    server.close();
  }
  for (const b of budgets) console.log('budget ' + b);
  const failed = results.filter((r) => !r).length;
  console.log(`browser tests: ${results.length - failed} passed, ${failed} failed`);
  process.exit(failed ? 1 : 0);
}

main().catch((e) => { console.error(e.stack || e); process.exit(2); });
