// What every page-test file shares: one headless Debian Chromium for all the
// tests of a file, pages and scenario scripts written by the program's own
// builders (page_fixtures), a stand-in for the web view's message handler
// installed before any page script runs, the program's parser for every
// text a page posts, and screenshots checked at pixels.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, writeFileSync, existsSync, mkdirSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';

export const CHROMIUM = '/usr/bin/chromium';
const FIXTURES = process.env.TESSARY_PAGE_FIXTURES;
const SCREENSHOTS = process.env.TESSARY_PAGE_SCREENSHOTS || join(tmpdir(), 'tessary-page-screenshots');

// Why the page tests cannot run here, or null. Under TESSARY_CI_REQUIRE a
// missing piece is a failure, as for the other tests that need a tool.
export function missingRequirement() {
  if (!FIXTURES || !existsSync(FIXTURES)) return 'the page helper (TESSARY_PAGE_FIXTURES) is missing';
  if (!existsSync(CHROMIUM)) return 'Debian\'s chromium is not installed';
  try {
    import.meta.resolve('playwright-core');
  } catch {
    return 'playwright-core is not installed (npm ci in tests/pages)';
  }
  return null;
}

export function requirementsEnforced() {
  const value = process.env.TESSARY_CI_REQUIRE;
  return value !== undefined && value !== '' && value !== '0';
}

export async function launchBrowser() {
  const { chromium } = await import('playwright-core');
  return chromium.launch({
    executablePath: CHROMIUM,
    headless: true,
    chromiumSandbox: false,
    args: [
      '--no-sandbox',
      '--disable-gpu',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
      '--no-first-run',
      '--disable-quic',
      '--force-color-profile=srgb',
    ],
  });
}

// Writes every page and its scripts; returns the folder.
export function writeFixtures() {
  const folder = mkdtempSync(join(tmpdir(), 'tessary-pages-'));
  execFileSync(FIXTURES, ['write', folder]);
  return folder;
}

export function pageUrl(folder, name) {
  return pathToFileURL(join(folder, name)).href;
}

export function scripts(folder, name) {
  return JSON.parse(readFileSync(join(folder, name), 'utf8'));
}

// Installed before the page's own script: what `send` posts lands in
// window.__posted, in order.
export const FAKE_MESSAGE_HANDLER = `
  window.__posted = [];
  window.webkit = { messageHandlers: { tessary: { postMessage: function (text) { window.__posted.push(text); } } } };
`;

// The kind the program's parser gives each posted text.
export function parsedKinds(texts) {
  if (texts.length === 0) return [];
  const output = execFileSync(FIXTURES, ['parse'], { input: texts.join('\n') + '\n', encoding: 'utf8' });
  return output.split('\n').filter((line) => line.length > 0);
}

// Saves a screenshot of the page and returns the pixel at (x, y) as
// [r, g, b], read from the PNG that Chromium wrote.
export async function screenshotPixel(page, name, x, y) {
  mkdirSync(SCREENSHOTS, { recursive: true });
  const path = join(SCREENSHOTS, name + '.png');
  const clip = { x, y, width: 1, height: 1 };
  await page.screenshot({ path, fullPage: false });
  const single = await page.screenshot({ clip, type: 'png' });
  writeFileSync(path.replace(/\.png$/, '.pixel.png'), single);
  return await page.evaluate(async (bytes) => {
    const blob = new Blob([new Uint8Array(bytes)], { type: 'image/png' });
    const bitmap = await createImageBitmap(blob);
    const canvas = new OffscreenCanvas(1, 1);
    const context = canvas.getContext('2d', { colorSpace: 'srgb' });
    context.drawImage(bitmap, 0, 0);
    const data = context.getImageData(0, 0, 1, 1).data;
    return [data[0], data[1], data[2]];
  }, [...single]);
}

// "rgb(1, 2, 3)" as [1, 2, 3].
export function parseRgb(text) {
  const match = /rgba?\((\d+),\s*(\d+),\s*(\d+)/.exec(text);
  if (!match) throw new Error('not an rgb colour: ' + text);
  return [Number(match[1]), Number(match[2]), Number(match[3])];
}
