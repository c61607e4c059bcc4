// The shared page script in a real browser, on a small test page composed by
// the program: the dispatcher's queue, unknown commands, the height and
// ready reports, and the page's colours on screen.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';

import {
  FAKE_MESSAGE_HANDLER, launchBrowser, missingRequirement, pageUrl, parseRgb, parsedKinds,
  requirementsEnforced, screenshotPixel, scripts, writeFixtures,
} from './harness.mjs';

const missing = missingRequirement();
if (missing && requirementsEnforced()) throw new Error(missing + ' (TESSARY_CI_REQUIRE is set: the page tests must run)');
const skip = missing ? missing : false;

let browser;
let folder;
let commands;

before(async () => {
  if (skip) return;
  browser = await launchBrowser();
  folder = writeFixtures();
  commands = scripts(folder, 'shared_script.scripts.json');
});

after(async () => {
  if (browser) await browser.close();
});

async function openPage() {
  const context = await browser.newContext({ viewport: { width: 360, height: 320 }, colorScheme: 'light' });
  const page = await context.newPage();
  const warnings = [];
  page.on('console', (message) => {
    if (message.type() === 'warning') warnings.push(message.text());
  });
  await page.addInitScript(FAKE_MESSAGE_HANDLER);
  await page.goto(pageUrl(folder, 'shared_script.html'));
  await page.waitForFunction(() => window.__posted.some((text) => JSON.parse(text).type === 'ready'));
  return { page, warnings, context };
}

const posted = (page) => page.evaluate(() => window.__posted.slice());
const types = (texts) => texts.map((text) => JSON.parse(text).type);

test('commands sent before the handlers exist arrive after DOMContentLoaded, in order', { skip }, async () => {
  const { page, context } = await openPage();
  const events = await page.evaluate(() => window.__events.slice());
  assert.deepEqual(events, ['DOMContentLoaded', "note:one:interactive", "note:two's:interactive"]);
  await page.evaluate(commands.note);
  assert.equal((await page.evaluate(() => window.__events.slice())).at(-1), 'note:three\n</script>:complete');
  await context.close();
});

test('a command of an unknown type is reported in the console', { skip }, async () => {
  const { page, warnings, context } = await openPage();
  await page.evaluate(commands.unknown);
  assert.deepEqual(warnings, ['tessary: no handler for dispatch type noSuchCommand']);
  await context.close();
});

test('the height goes out right before ready, and again as the body grows', { skip }, async () => {
  const { page, context } = await openPage();
  const first = await posted(page);
  const ready = types(first).indexOf('ready');
  assert.ok(ready > 0, 'ready was sent');
  assert.equal(types(first)[ready - 1], 'autoHeight');
  // The resize observer's first observation reports too.
  assert.ok(types(first).filter((type) => type === 'autoHeight').length >= 2, types(first).join(','));
  const before = JSON.parse(first[ready - 1]).height;

  await page.evaluate(commands.grow);
  await page.waitForFunction((count) => window.__posted.length > count, first.length);
  const grown = (await posted(page)).slice(first.length).map((text) => JSON.parse(text));
  assert.equal(grown.at(-1).type, 'autoHeight');
  assert.ok(grown.at(-1).height >= before + 500, `${before} → ${grown.at(-1).height}`);

  const count = (await posted(page)).length;
  await page.evaluate(commands.signalReady);
  await page.waitForFunction((n) => window.__posted.slice(n).some((t) => JSON.parse(t).type === 'ready'), count);
  assert.deepEqual(types((await posted(page)).slice(count)), ['autoHeight', 'ready']);

  // Every text the page posted is a message the program takes.
  const all = await posted(page);
  assert.deepEqual(parsedKinds(all), types(all));
  await context.close();
});

test('the page shows its colours as the stylesheet gives them', { skip }, async () => {
  const { page, context } = await openPage();
  const expected = parseRgb(await page.evaluate(() => getComputedStyle(document.body).backgroundColor));
  const pixel = await screenshotPixel(page, 'shared_script_body', 300, 300);
  for (let channel = 0; channel < 3; channel++) {
    assert.ok(Math.abs(pixel[channel] - expected[channel]) <= 2, `pixel ${pixel} against ${expected}`);
  }
  await context.close();
});
