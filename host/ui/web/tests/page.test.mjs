// desktrio's page in a real browser: Debian's chromium, headless, driven over its DevTools
// protocol by playwright-core, loading the built page from a server on 127.0.0.1 that the
// test starts. The page tells the test where things are (Module.desktrio.layout, kept while
// the test watches), and every action is a real click, drag or key press on the canvas.
//
// DESKTRIO_PAGE is the built page's folder, DESKTRIO_BINARY the Linux desktrio whose headless
// front end renders the same state for comparison, DESKTRIO_CHROMIUM the browser.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { spawn, execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, writeFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, dirname } from "node:path";
import { fileURLToPath } from "node:url";
import { createInterface } from "node:readline";
import { chromium } from "playwright-core";

const here = dirname(fileURLToPath(import.meta.url));
const pageDir = process.env.DESKTRIO_PAGE;
const binary = process.env.DESKTRIO_BINARY;
const browserPath = process.env.DESKTRIO_CHROMIUM || "/usr/bin/chromium";
const samples = join(here, "..", "samples");

let server, origin, context, work;

// A browser of its own: a persistent profile in the test's folder.
function launch(profile) {
  const root = process.getuid?.() === 0;
  return chromium.launchPersistentContext(join(work, profile), {
    executablePath: browserPath,
    headless: true,
    // Chromium's sandbox cannot start as root; for any other user it stays on.
    chromiumSandbox: !root,
    args: [
      "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
      "--disable-component-update", "--disable-sync",
    ],
    viewport: { width: 1600, height: 1000 },
    acceptDownloads: true,
  });
}

before(async () => {
  assert.ok(pageDir, "DESKTRIO_PAGE names the built page");
  work = mkdtempSync(join(tmpdir(), "desktrio-page-"));
  server = spawn(process.execPath, [join(here, "serve.mjs"), pageDir], {
    stdio: ["ignore", "pipe", "inherit"],
  });
  const first = await new Promise((resolve, reject) => {
    createInterface({ input: server.stdout }).once("line", resolve);
    server.once("exit", (code) => reject(new Error("the page's server ended: " + code)));
  });
  origin = "http://127.0.0.1:" + first.split(" ")[1] + "/";
  context = await launch("profile");
  // The page may use the clipboard, as a person lets a page they use.
  await context.grantPermissions(["clipboard-read", "clipboard-write"], { origin });
});

after(async () => {
  if (context) await context.close();
  if (server) process.kill(server.pid);
  if (work) rmSync(work, { recursive: true, force: true });
});

// A fresh page with desktrio started and its desk menu filled in; in a time zone of its own
// when one is given, in another browser when one is given.
async function openPage(timezone, browser = context) {
  const page = await browser.newPage();
  if (timezone) {
    const cdp = await browser.newCDPSession(page);
    await cdp.send("Emulation.setTimezoneOverride", { timezoneId: timezone });
  }
  const errors = [];
  page.on("pageerror", (e) => errors.push(e.message));
  await page.goto(origin);
  await page.waitForFunction(() => window.Module && Module.desktrio && Module.desktrio.frames > 0);
  await page.evaluate(() => { Module.desktrio.watch = true; });
  await page.waitForFunction(() => {
    const l = Module.desktrio.layout;
    return l && l.menus[0].entries.length === 3;
  });
  page.errors = errors;
  return page;
}

const layout = (page) => page.evaluate(() => Module.desktrio.layout);

// The page point at the middle of framebuffer pixel (x, y).
async function pagePoint(page, x, y) {
  const r = await page.evaluate(() => {
    const b = Module.canvas.getBoundingClientRect();
    return { left: b.left, top: b.top, sx: b.width / Module.canvas.width,
             sy: b.height / Module.canvas.height };
  });
  return { x: r.left + (x + 0.5) * r.sx, y: r.top + (y + 0.5) * r.sy };
}
async function click(page, x, y) {
  const p = await pagePoint(page, x, y);
  await page.mouse.click(p.x, p.y);
}
const centre = (r) => [r[0] + Math.floor(r[2] / 2), r[1] + Math.floor(r[3] / 2)];

// Waits until the program has taken every event and the picture has stood still a while.
async function settle(page) {
  await page.waitForFunction(() => !Module.desktrio.pending());
  let frames = -1;
  for (;;) {
    await page.waitForTimeout(300);
    const now = await page.evaluate(() => Module.desktrio.frames);
    if (now === frames) return;
    frames = now;
  }
}

// Opens a menu by its title and clicks the entry with this text.
async function choose(page, title, entry) {
  const menu = (await layout(page)).menus.find((m) => m.title.trim() === title);
  assert.ok(menu, "a menu " + title);
  await click(page, ...centre(menu.rect));
  await settle(page);
  const e = menu.entries.find((e) => e.text.trim() === entry);
  assert.ok(e, title + " has " + entry);
  await click(page, ...centre(e.rect));
  await settle(page);
}

async function tool(page, name) {
  await page.waitForFunction((n) => Module.desktrio.layout.tools[n].handle !== 0, name);
  const l = await layout(page);
  return { ...l.tools[name], window: l.windows.find((w) => w.handle === l.tools[name].handle) };
}

// The headless front end's picture after a script, as a PNG in base64 (with what the script
// printed in .out).
function headlessSnapshot(script) {
  const dir = mkdtempSync(join(work, "headless-"));
  writeFileSync(join(dir, "run.script"), script + "snapshot " + join(dir, "shot.png") + "\n");
  const out = execFileSync(binary, ["--script", "run.script", "--printer", "file:" + join(dir, "p.out")], {
    cwd: dir,
    env: { ...process.env, XDG_STATE_HOME: dir, XDG_CONFIG_HOME: dir },
    stdio: ["ignore", "pipe", "ignore"],
  });
  const png = new String(readFileSync(join(dir, "shot.png")).toString("base64"));
  png.out = out.toString();
  return png;
}

// Compares the canvas with a PNG pixel for pixel, in the page; the pixels that differ, within
// and outside the rectangle `except`.
function compareCanvas(page, png, except) {
  png = String(png);
  return page.evaluate(async ({ png, except }) => {
    const img = new Image();
    img.src = "data:image/png;base64," + png;
    await img.decode();
    const c = document.createElement("canvas");
    c.width = img.width;
    c.height = img.height;
    const cx = c.getContext("2d");
    cx.drawImage(img, 0, 0);
    const want = cx.getImageData(0, 0, c.width, c.height).data;
    const cv = Module.canvas;
    const got = cv.getContext("2d").getImageData(0, 0, cv.width, cv.height).data;
    const out = { size: [img.width, img.height], canvas: [cv.width, cv.height], inside: 0,
                  outside: 0, first: null };
    if (img.width !== cv.width || img.height !== cv.height) return out;
    for (let y = 0; y < cv.height; y++) {
      for (let x = 0; x < cv.width; x++) {
        const i = (y * cv.width + x) * 4;
        if (want[i] === got[i] && want[i + 1] === got[i + 1] && want[i + 2] === got[i + 2]) continue;
        const [ex, ey, ew, eh] = except;
        if (x >= ex && x < ex + ew && y >= ey && y < ey + eh) {
          out.inside++;
        } else {
          out.outside++;
          out.first = out.first || [x, y, [...got.slice(i, i + 3)], [...want.slice(i, i + 3)]];
        }
      }
    }
    return out;
  }, { png, except });
}

test("the Calculator opened from the Desk menu shows 1/3= as the headless front end does", async () => {
  const page = await openPage();
  await choose(page, "Desk", "Calculator");
  await tool(page, "calc");
  await page.keyboard.type("1/3=");
  await settle(page);
  const l = await layout(page);
  // The menu bar's right end names printer 0, which is the panel here and a file there; the
  // rest of the menu bar, the desktop and the window are the same pixels.
  const file = l.menus[1].rect;
  const status = [file[0] + file[2], 0, 640 - (file[0] + file[2]), file[3]];
  const r = await compareCanvas(page, headlessSnapshot("menu Calculator\ntype 1/3=\n"), status);
  assert.deepEqual(r.size, r.canvas, "the canvas is the screen's size");
  assert.equal(r.outside, 0, "pixels that differ (x, y, canvas, headless): " + JSON.stringify(r.first));
  // The same state once more with another sum, so that the comparison can fail: 1/4= differs.
  const other = await compareCanvas(page, headlessSnapshot("menu Calculator\ntype 1/4=\n"), status);
  assert.ok(other.outside > 0, "another display shows other pixels");
  assert.deepEqual(page.errors, []);
  await page.close();
});

// What the spooler sends for a text: each tab as blanks to the next column of eight.
function expandTabs(text) {
  return text.split("\n").map((line) => {
    let out = "";
    for (const ch of line) out += ch === "\t" ? " ".repeat(8 - (out.length % 8)) : ch;
    return out;
  }).join("\n");
}

// File > "Print File...", the file's line clicked in the picker, and Return.
async function printFile(page, name) {
  await choose(page, "File", "Print File...");
  await page.waitForFunction((n) => Module.desktrio.layout.dialog.some((o) => o.text.trim() === n), name);
  const line = (await layout(page)).dialog.find((o) => o.text.trim() === name);
  await click(page, ...centre(line.rect));
  await settle(page);
  await page.keyboard.press("Enter");
}

test("a sample file queued with File > Print File... shows on printer 0's panel, tabs expanded", async () => {
  const page = await openPage();
  await printFile(page, "TABS.TXT");
  const tabs = readFileSync(join(samples, "TABS.TXT"), "latin1").replace(/\r\n/g, "\n");
  const want = expandTabs(tabs);
  assert.notEqual(want, tabs, "the sample has tabs");
  await page.waitForFunction((w) => document.querySelector("#paper .page")?.textContent === w,
                             want, { timeout: 30000 });
  // "Download" hands over the bytes printer 0 took, carriage returns and all.
  const [download] = await Promise.all([page.waitForEvent("download"), page.click("#download")]);
  const saved = readFileSync(await download.path(), "latin1");
  assert.equal(saved.replace(/\r\n/g, "\n").split("\f")[0], want);
  assert.ok(saved.includes("\r\n"), "the bytes as printed: " + JSON.stringify(saved));
  // "Print" hands the browser's print dialog a document of the text, a page at a time.
  await page.click("#print");
  const sheets = await page.evaluate(() =>
    Array.from(document.querySelector("iframe").contentDocument.querySelectorAll("pre"),
               (p) => p.textContent));
  assert.equal(sheets[0], want);
  await page.close();
});

test("a form feed starts the panel's next sheet", async () => {
  const page = await openPage();
  await printFile(page, "LETTER.TXT");
  const letter = readFileSync(join(samples, "LETTER.TXT"), "latin1").replace(/\r\n/g, "\n");
  const want = letter.split("\f");
  assert.equal(want.length, 2, "the sample has two pages");
  await page.waitForFunction((w) => {
    const sheets = Array.from(document.querySelectorAll("#paper .page"), (p) => p.textContent);
    return JSON.stringify(sheets) === JSON.stringify(w);
  }, want, { timeout: 30000 });
  await page.close();
});

test("the panel shows the same sheets however the printed bytes come cut", async () => {
  const page = await openPage();
  // Line ends of every kind, form feeds alone, in pairs and at the end, a byte at a time.
  const bytes = Buffer.from("one\r\ntwo\r\n\fthree\r\r\nfour\rfive\f\fsix\f", "latin1");
  const sheets = () => page.evaluate(() =>
    Array.from(document.querySelectorAll("#paper .page"), (p) => p.textContent));
  for (let n = 1; n <= bytes.length; n++) {
    await page.evaluate((b) => Module.desktrio.printed(new Uint8Array(b)), [bytes[n - 1]]);
    await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => setTimeout(done, 0))));
    const want = bytes.subarray(0, n).toString("latin1").replace(/\r\n?/g, "\n").split("\f");
    if (want.length > 1 && want[want.length - 1] === "") want.pop();
    assert.deepEqual(await sheets(), want, "after " + JSON.stringify(bytes.subarray(0, n).toString("latin1")));
  }
  await page.close();
});

test("files put on C: by the page's button or a drop print from the spooler's Add Name...", async () => {
  const page = await openPage();
  const mine = "Our own note\r\nA\tB\r\n";
  await page.setInputFiles("#file-input", { name: "my note.txt", mimeType: "text/plain",
                                            buffer: Buffer.from(mine, "latin1") });
  await page.waitForFunction(() => document.getElementById("drive-files").textContent.includes("my_note.txt"));
  // A file dropped on the page lands there too.
  await page.evaluate(() => {
    const dt = new DataTransfer();
    dt.items.add(new File(["dropped\r\n"], "DROP.TXT", { type: "text/plain" }));
    document.body.dispatchEvent(new DragEvent("drop", { dataTransfer: dt, bubbles: true }));
  });
  await page.waitForFunction(() => document.getElementById("drive-files").textContent.includes("DROP.TXT"));
  await choose(page, "Desk", "Print Spooler");
  const spooler = await tool(page, "spooler");
  // "Add Name..." (object 14) opens the file picker, where the new file is listed.
  const addName = 14;
  await click(page, ...spooler.objects[addName]);
  await page.waitForFunction(() => Module.desktrio.layout.dialog.some((o) => o.text.trim() === "my_note.txt"));
  const line = (await layout(page)).dialog.find((o) => o.text.trim() === "my_note.txt");
  await click(page, ...centre(line.rect));
  await settle(page);
  await page.keyboard.press("Enter");
  const want = expandTabs(mine.replace(/\r\n/g, "\n"));
  await page.waitForFunction((w) => document.querySelector("#paper .page")?.textContent === w,
                             want, { timeout: 30000 });
  await page.close();
});

test("the bell sounds a tone when the clock refuses an hour", async () => {
  const page = await openPage();
  await choose(page, "Desk", "Clock");
  const clock = await tool(page, "clock");
  const hour = 5;  // the hour field
  await click(page, ...clock.objects[hour]);
  await settle(page);
  const before = await page.evaluate(() => [Module.desktrio.bells, Module.desktrio.tones]);
  await page.keyboard.type("99");
  await settle(page);
  const after = await page.evaluate(() => [Module.desktrio.bells, Module.desktrio.tones]);
  assert.deepEqual([after[0] - before[0], after[1] - before[1]], [1, 1], "one bell, one tone");
  assert.equal((await layout(page)).bells, after[0], "the environment counted the same bells");
  await page.close();
});

test("a window dragged by its title moves there", async () => {
  const page = await openPage();
  await choose(page, "Desk", "Calculator");
  const calc = await tool(page, "calc");
  const [tx, ty] = calc.window.titlePoint;
  const from = await pagePoint(page, tx, ty);
  const to = await pagePoint(page, tx - 120, ty + 40);
  await page.mouse.move(from.x, from.y);
  await page.mouse.down();
  await page.mouse.move(to.x, to.y, { steps: 12 });
  await page.mouse.up();
  await settle(page);
  const moved = (await layout(page)).windows.find((w) => w.handle === calc.handle);
  // The same drag in the headless front end: the window lands where it does here (a window's
  // left edge keeps to whole bytes of the screen) and the screen shows the same pixels.
  const png = headlessSnapshot("menu Calculator\ndrag " + tx + " " + ty + " " + (tx - 120) + " " +
                               (ty + 40) + "\nshow windows\n");
  const there = png.out.match(/^window \d+ ".*" (-?\d+) (-?\d+) (\d+) (\d+)$/m);
  assert.ok(there, png.out);
  assert.deepEqual(moved.outer, there.slice(1).map(Number));
  assert.notDeepEqual(moved.outer.slice(0, 2), calc.window.outer.slice(0, 2), "it moved");
  assert.equal(moved.outer[1], calc.window.outer[1] + 40);
  const l = await layout(page);
  const file = l.menus[1].rect;
  const status = [file[0] + file[2], 0, 640 - (file[0] + file[2]), file[3]];
  const r = await compareCanvas(page, png, status);
  assert.equal(r.outside, 0, "pixels that differ: " + JSON.stringify(r.first));
  await page.close();
});


test("the clock shows the browser's local time, and setting it keeps an offset", async () => {
  // A zone far from this machine's, so that the browser's local time is what shows.
  const page = await openPage("Pacific/Kiritimati");
  await choose(page, "Desk", "Clock");
  const clock = await tool(page, "clock");
  const local = () => page.evaluate(() => {
    const d = new Date();
    return { hour: ((d.getHours() + 11) % 12) + 1, minute: d.getMinutes(),
             pm: d.getHours() >= 12, day: d.getDate() };
  });
  const shown = async () => {
    const c = (await layout(page)).clock;
    return { hour: Number(c.hour), minute: Number(c.minute), pm: c.ampm.trim() === "pm",
             day: Number(c.day) };
  };
  // Not in the first seconds of a minute: the window shows a new minute half a second after
  // it begins.
  const seconds = await page.evaluate(() => new Date().getSeconds());
  if (seconds < 2) await page.waitForTimeout(3000);
  const before = await local();
  const seen = await shown();
  const after = await local();
  assert.ok([before, after].some((t) => JSON.stringify(t) === JSON.stringify(seen)),
            "shown " + JSON.stringify(seen) + ", the browser's " + JSON.stringify(before));
  // Another hour typed into the hour field: the clock keeps it, the minutes go on with the
  // browser's.
  const hour = (seen.hour % 12) + 1;
  await click(page, ...clock.objects[5]);
  await settle(page);
  await page.keyboard.type(String(hour).padStart(2, "0"));
  await settle(page);
  await page.waitForTimeout(1500);
  const set = await shown();
  const now = await local();
  assert.equal(set.hour, hour);
  assert.ok(Math.abs(set.minute - now.minute) <= 1 || Math.abs(set.minute - now.minute) === 59,
            "the minutes " + set.minute + " against the browser's " + now.minute);
  await page.close();
});

test("F10 opens the menus as in the window, and Down and Return choose from them", async () => {
  const page = await openPage();
  await page.keyboard.press("F10");
  await settle(page);
  const l = await layout(page);
  const file = l.menus[1].rect;
  const status = [file[0] + file[2], 0, 640 - (file[0] + file[2]), file[3]];
  const r = await compareCanvas(page, headlessSnapshot("key F10\n"), status);
  assert.equal(r.outside, 0, "the Desk menu open: " + JSON.stringify(r.first));
  const closed = await compareCanvas(page, headlessSnapshot("wait 0\n"), status);
  assert.ok(closed.outside > 0, "the desktop with no menu open differs");
  // The first entry shows highlighted: Down goes on to the second, the Clock.
  await page.keyboard.press("ArrowDown");
  await page.keyboard.press("Enter");
  await tool(page, "clock");
  assert.deepEqual(page.errors, []);
  await page.close();
});

test("the keyboard pointer (F9) shows as a cell over the canvas and clicks the clock's hour", async () => {
  const page = await openPage();
  for (const k of ["F10", "ArrowDown", "Enter"]) await page.keyboard.press(k);
  const clock = await tool(page, "clock");
  // The cell the page marks, in framebuffer cells; null while none shows.
  const marked = () => page.evaluate(() => {
    const m = document.getElementById("key-pointer");
    if (!m || m.hidden) return null;
    const b = Module.canvas.getBoundingClientRect();
    const m_ = m.getBoundingClientRect();
    const k = b.width / Module.canvas.width;
    return { col: Math.round((m_.left - b.left) / (8 * k)), row: Math.round((m_.top - b.top) / (16 * k)) };
  });
  assert.equal(await marked(), null);
  await page.keyboard.press("F9");
  await page.waitForFunction(() => !document.getElementById("key-pointer").hidden);
  const [x, y] = clock.objects[5];  // the hour's middle
  const want = { col: Math.floor(x / 8), row: Math.floor(y / 16) };
  let at = await marked();
  for (; at.col < want.col; at.col++) await page.keyboard.press("ArrowRight");
  for (; at.col > want.col; at.col--) await page.keyboard.press("ArrowLeft");
  for (; at.row < want.row; at.row++) await page.keyboard.press("ArrowDown");
  for (; at.row > want.row; at.row--) await page.keyboard.press("ArrowUp");
  await settle(page);
  assert.deepEqual(await marked(), want);
  const hour = (Number((await layout(page)).clock.hour) % 12) + 1;
  await page.keyboard.press("Space");
  await settle(page);
  await page.keyboard.type(String(hour).padStart(2, "0"));
  await page.keyboard.press("Escape");
  await settle(page);
  assert.equal(await marked(), null);
  assert.equal(Number((await layout(page)).clock.hour), hour);
  assert.deepEqual(page.errors, []);
  await page.close();
});

// What the page's clipboard holds, read as another page would.
const clipboardText = (page) => page.evaluate(() => navigator.clipboard.readText());
const setClipboard = (page, text) => page.evaluate((t) => navigator.clipboard.writeText(t), text);

test("Ctrl+C copies the calculator's display as shown; Ctrl+V types the clipboard into it", async () => {
  const page = await openPage();
  await choose(page, "Desk", "Calculator");
  await tool(page, "calc");
  // The display without the blanks in front, the sign kept.
  for (const [keys, shown] of [["1/3=", ".3333333333333"], ["C1-3=", "-2"]]) {
    await setClipboard(page, "before");
    await page.keyboard.type(keys);
    await settle(page);
    await page.keyboard.press("Control+C");
    await settle(page);
    assert.equal(await clipboardText(page), shown, keys);
  }
  // The browser's own copy (its Edit menu, Cmd+C on a Mac) copies the display too.
  await page.keyboard.type("7*6=");
  await settle(page);
  assert.ok(await page.evaluate(() => document.execCommand("copy")));
  assert.equal(await clipboardText(page), "42");
  // A paste types what the calculator's keys know, at most 64 keys, as in the other front
  // ends: the same text pasted in a script gives the same display there.
  const long = "C" + "1+".repeat(40) + "=";  // the 64th key is a 1; the = is left out
  for (const [text, shown] of [["12+3=", "15"], ["C 7\u00d76 = ?", "76"], [long, "1"]]) {
    await page.keyboard.type("C");
    await setClipboard(page, text);
    await page.keyboard.press("Control+V");
    await settle(page);
    await page.keyboard.press("Control+C");
    await settle(page);
    assert.equal(await clipboardText(page), shown, JSON.stringify(text));
    const there = headlessSnapshot("menu Calculator\npaste " + text + "\ncopy\nshow clipboard\n");
    assert.match(there.out, new RegExp("^clipboard \"" + shown.replace(".", "\\.") + "\"$", "m"));
  }
  assert.deepEqual(page.errors, []);
  await page.close();
});

test("Ctrl+Q quits as File > Quit does, and the page says that desktrio ended", async () => {
  const page = await openPage();
  await page.keyboard.press("Control+Q");
  await page.waitForFunction(() => document.getElementById("state").textContent.includes("ended"));
  assert.deepEqual(page.errors, []);
  await page.close();
});

test("while a file waits to print, Ctrl+Q asks first and so does the browser before leaving", async () => {
  const page = await openPage();
  // Big enough to take seconds on the panel.
  const line = "0123456789".repeat(7) + "\r\n";
  await page.setInputFiles("#file-input", { name: "BIG.TXT", mimeType: "text/plain",
                                            buffer: Buffer.from(line.repeat(16e6 / 72)) });
  await page.waitForFunction(() => document.getElementById("drive-files").textContent.includes("BIG.TXT"));
  await printFile(page, "BIG.TXT");
  await page.waitForFunction(() => Module.desktrio.loses);
  await page.keyboard.press("Control+Q");
  await page.waitForFunction(() => Module.desktrio.layout.dialog.some((o) => o.text.trim() === "Cancel"));
  const alert = (await layout(page)).dialog;
  assert.ok(alert.some((o) => o.text.includes("1 file is still waiting to print.")),
            JSON.stringify(alert.map((o) => o.text)));
  await page.keyboard.press("Enter");  // Cancel is the default
  await settle(page);
  assert.equal((await layout(page)).dialog.length, 0, "the alert is gone");
  // Leaving the page asks too; staying keeps desktrio running.
  const asked = page.waitForEvent("dialog");
  await page.close({ runBeforeUnload: true });
  const dialog = await asked;
  assert.equal(dialog.type(), "beforeunload");
  await dialog.dismiss();
  assert.ok(await page.evaluate(() => Module.desktrio.loses), "still printing");
  assert.deepEqual(page.errors, []);
  await page.close();
});

// The Clock's alarm in a browser whose time the test moves on (Playwright's clock), with
// notifications allowed.
test("the alarm changes the tab's title until the person acts, and shows a notification", async () => {
  const browser = await launch("alarm-profile");
  try {
    await browser.grantPermissions(["notifications"], { origin });
    await browser.clock.install();
    const page = await openPage(undefined, browser);
    assert.equal(await page.evaluate(() => document.getElementById("notify").hidden), true,
                 "notifications are allowed already: the page does not ask");
    await choose(page, "Desk", "Clock");
    await tool(page, "clock");
    // To the start of a minute, so that the alarm is set within it.
    const seconds = await page.evaluate(() => new Date().getSeconds());
    const before = (await layout(page)).clock.minute;
    await browser.clock.fastForward((62 - seconds) * 1000);
    await page.waitForFunction((m) => Module.desktrio.layout.clock.minute !== m, before);
    await settle(page);
    const now = (await layout(page)).clock;
    let hour = Number(now.hour) % 12 + (now.ampm.trim() === "pm" ? 12 : 0);
    let minute = Number(now.minute) + 1;
    if (minute === 60) [hour, minute] = [(hour + 1) % 24, 0];
    const h12 = hour % 12 === 0 ? 12 : hour % 12, ampm = hour < 12 ? "am" : "pm";
    const mode = 3, hourField = 5, minuteField = 7, alarmSwitch = 11;
    const clock = await tool(page, "clock");
    const press = async (obj) => {
      await click(page, ...clock.objects[obj]);
      await settle(page);
    };
    await press(mode);
    await press(hourField);
    await page.keyboard.type(String(h12).padStart(2, "0"));
    await settle(page);
    if ((await layout(page)).clock.ampm.trim() !== ampm) await page.keyboard.press("Tab");
    await press(minuteField);
    await page.keyboard.type(String(minute).padStart(2, "0"));
    await settle(page);
    assert.deepEqual(Object.values((await layout(page)).clock).slice(0, 3).map((v) => v.trim()),
                     [String(h12), String(minute).padStart(2, "0"), ampm], "the alarm set");
    await press(mode);
    await press(alarmSwitch);
    const title = await page.title();
    assert.equal(title, "desktrio");
    const stateBefore = await page.textContent("#state");
    const bells = await page.evaluate(() => Module.desktrio.bells);
    // A minute on: the alarm's minute.
    await browser.clock.fastForward(60 * 1000);
    const told = "Alarm " + h12 + ":" + String(minute).padStart(2, "0") + " " + ampm;
    await page.waitForFunction((t) => document.title === t, told + " - desktrio");
    await settle(page);
    assert.equal(await page.evaluate(() => Module.desktrio.bells), bells + 5, "five bells");
    assert.deepEqual(await page.evaluate(() => Module.desktrio.notices), [told]);
    // The person comes back to the page: the title is the page's again.
    await page.mouse.move(5, 5);
    assert.equal(await page.title(), told + " - desktrio", "a move is not acting");
    assert.equal(await page.textContent("#state"), told, "said under the desktop too");
    await page.keyboard.press("Shift");
    await page.waitForFunction(() => document.title === "desktrio");
    assert.equal(await page.textContent("#state"), stateBefore, "and no longer once the person acts");
    assert.deepEqual(page.errors, []);
    await page.close();
  } finally {
    await browser.close();
  }
});

test("opened straight from the disk the page says to serve it, not that it is starting", async () => {
  // A browser fetches the wasm only from a server: from file:// desktrio cannot start, and
  // the page says what to do.
  const page = await context.newPage();
  await page.goto("file://" + join(pageDir, "index.html"));
  await page.waitForFunction(() => /web server/.test(document.getElementById("state").textContent),
                             null, { timeout: 10000 });
  assert.match(await page.textContent("#state"), /python3 -m http\.server/);
  await page.close();
});
