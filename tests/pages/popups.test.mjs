// The popups' pages (quick open, recover, the find bar) in a real browser:
// what each key, input and click posts, how a results command redraws the
// list, and how the program's scripts set the find bar's field.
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

before(async () => {
  if (skip) return;
  browser = await launchBrowser();
  folder = writeFixtures();
});

after(async () => {
  if (browser) await browser.close();
});

async function openPage(name, size = { width: 440, height: 290 }) {
  const context = await browser.newContext({ viewport: size, colorScheme: 'light' });
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  await page.addInitScript(FAKE_MESSAGE_HANDLER);
  await page.goto(pageUrl(folder, name + '.html'));
  await page.waitForFunction(() => window.__posted.some((text) => JSON.parse(text).type === 'ready'));
  await page.evaluate(() => { window.__posted.length = 0; });
  return { page, context, errors };
}

// What the page posted since the last call, parsed, without the shared
// script's height and ready reports.
async function takePosted(page) {
  const texts = await page.evaluate(() => window.__posted.splice(0));
  return texts.filter((text) => !['autoHeight', 'ready'].includes(JSON.parse(text).type));
}
const messages = (texts) => texts.map((text) => JSON.parse(text));

for (const kind of [
  { name: 'quick_open', prefix: 'quickOpen', rows: 25, ctrlP: true },
  { name: 'recover', prefix: 'recover', rows: 3, ctrlP: false },
]) {
  test(`${kind.name}: typing, arrows, Enter, Escape and Ctrl+P post their messages`, { skip }, async () => {
    const { page, context, errors } = await openPage(kind.name);
    assert.equal(await page.evaluate(() => document.activeElement.id), 'query');
    await page.keyboard.type('ab');
    let sent = await takePosted(page);
    assert.deepEqual(messages(sent), [
      { type: kind.prefix + 'Query', query: 'a' },
      { type: kind.prefix + 'Query', query: 'ab' },
    ]);
    // The arrows move the selection, not the field's caret.
    await page.keyboard.press('ArrowLeft');
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('ArrowUp');
    assert.equal(await page.evaluate(() => document.getElementById('query').selectionStart), 1);
    await page.keyboard.press('Enter');
    await page.keyboard.press('Escape');
    await page.keyboard.press('Control+p');
    sent = await takePosted(page);
    const expected = [
      { type: kind.prefix + 'Move', delta: 1 },
      { type: kind.prefix + 'Move', delta: -1 },
      { type: kind.prefix + 'Accept' },
      { type: kind.prefix + 'Dismiss' },
    ];
    if (kind.ctrlP) expected.push({ type: kind.prefix + 'Dismiss' });
    assert.deepEqual(messages(sent), expected);
    const parsed = parsedKinds(sent);
    assert.ok(parsed.every((line) => !line.startsWith('refused')), parsed.join(','));
    assert.deepEqual(errors, []);
    await context.close();
  });

  test(`${kind.name}: a press on a row selects and accepts it and the field keeps the focus`, { skip }, async () => {
    const { page, context } = await openPage(kind.name);
    const row = page.locator('.row').nth(1);
    await row.click();
    assert.deepEqual(messages(await takePosted(page)), [
      { type: kind.prefix + 'Select', index: 1 },
      { type: kind.prefix + 'Accept' },
    ]);
    assert.equal(await page.evaluate(() => document.activeElement.id), 'query');
    await context.close();
  });
}

test('quick open: results redraw the list, highlight and reveal the selected row', { skip }, async () => {
  const { page, context } = await openPage('quick_open');
  const commands = scripts(folder, 'quick_open.scripts.json');
  assert.equal(await page.locator('.row').count(), 25);
  // The name that would open a comment in a script shows as it is.
  assert.equal(await page.locator('.row .name').first().textContent(), 'a<!--b');
  assert.equal(await page.locator('.row.current .name').textContent(), 'chapter 2');
  const weight = await page.locator('.row.current').evaluate((el) => getComputedStyle(el).fontWeight);
  assert.equal(weight, '600');

  await page.evaluate(commands.row15);
  const selected = page.locator('.row.selected');
  assert.equal(await selected.count(), 1);
  assert.equal(await selected.locator('.name').textContent(), 'chapter 15');
  const box = await selected.boundingBox();
  const list = await page.locator('#list').boundingBox();
  assert.ok(box.y >= list.y && box.y + box.height <= list.y + list.height + 1, 'row 15 was scrolled into view');
  // The selected row is painted in the selection colour, its neighbour not.
  const pixel = await screenshotPixel(page, 'quick_open_row15', Math.round(box.x + 5), Math.round(box.y + box.height / 2));
  const above = await screenshotPixel(page, 'quick_open_row14', Math.round(box.x + 5),
                                      Math.round(box.y - box.height / 2));
  const text = parseRgb(await selected.evaluate((el) => getComputedStyle(el).color));
  const difference = pixel.reduce((sum, value, i) => sum + Math.abs(value - above[i]), 0);
  assert.ok(difference > 150, `selected ${pixel} against ${above}`);
  assert.notDeepEqual(text, parseRgb(await page.locator('.row').nth(14).evaluate((el) => getComputedStyle(el).color)));

  await page.evaluate(commands.none);
  assert.equal(await page.locator('.row').count(), 0);
  assert.equal(await page.locator('.empty').textContent(), 'No matching files');
  await context.close();
});

test('recover: rows show preview and source as plain text; results redraw', { skip }, async () => {
  const { page, context, errors } = await openPage('recover');
  const commands = scripts(folder, 'recover.scripts.json');
  assert.equal(await page.locator('.row').count(), 3);
  assert.equal(await page.locator('.row .preview').first().textContent(), '</script><b>x</b>');
  assert.equal(await page.locator('.row .source').first().textContent(), 'a<!--b');
  assert.equal(await page.locator('b').count(), 0);
  assert.equal(await page.locator('.row .preview').nth(2).textContent(), 'The rain fell on the old roof.');
  await page.evaluate(commands.second);
  assert.equal(await page.locator('.row.selected .source').textContent(), 'notes');
  await page.evaluate(commands.none);
  assert.equal(await page.locator('.empty').textContent(), 'No matching passages');
  assert.deepEqual(errors, []);
  await context.close();
});

test('find bar: input, Enter, F3 with and without Shift, Escape and the buttons post their messages', { skip }, async () => {
  const { page, context, errors } = await openPage('find_bar', { width: 380, height: 40 });
  await page.focus('#query');
  await page.keyboard.type('w');
  await page.keyboard.press('Enter');
  await page.keyboard.press('F3');
  await page.keyboard.press('Shift+Enter');
  await page.keyboard.press('Shift+F3');
  await page.keyboard.press('Escape');
  await page.click('#prev');
  await page.click('#next');
  await page.click('#close');
  const sent = await takePosted(page);
  assert.deepEqual(messages(sent), [
    { type: 'queryChanged', query: 'w' },
    { type: 'findNext' }, { type: 'findNext' }, { type: 'findPrevious' }, { type: 'findPrevious' },
    { type: 'findDismiss' }, { type: 'findPrevious' }, { type: 'findNext' }, { type: 'findDismiss' },
  ]);
  assert.deepEqual(parsedKinds(sent), ['queryChanged', 'findNext', 'findNext', 'findPrevious', 'findPrevious',
                                       'findDismiss', 'findPrevious', 'findNext', 'findDismiss']);
  assert.deepEqual(errors, []);
  await context.close();
});

test('find bar: the counter and the query are set by the program\'s scripts exactly', { skip }, async () => {
  const { page, context, errors } = await openPage('find_bar', { width: 380, height: 40 });
  const commands = scripts(folder, 'find_bar.scripts.json');
  await page.evaluate(commands.counter);
  assert.equal(await page.locator('#counter').textContent(), '3 of 12');
  await page.evaluate(commands.tricky);
  assert.equal(await page.inputValue('#query'), 'say "it\'s" \\ now\u2028end');
  // A text field drops line feeds; the script still runs.
  await page.evaluate(commands.lineBreak);
  assert.equal(await page.inputValue('#query'), 'twolines');
  await page.evaluate(commands.clear);
  assert.equal(await page.inputValue('#query'), '');
  assert.equal(await page.locator('#counter').textContent(), '');
  assert.deepEqual(errors, []);
  await context.close();
});
