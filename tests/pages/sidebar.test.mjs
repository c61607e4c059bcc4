// The sidebar page in a real browser: the outline's drags with the mouse,
// updates that arrive during a drag, the empty states, hostile names, the
// tabs, the goal fields and the statistics push.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';

import {
  FAKE_MESSAGE_HANDLER, launchBrowser, missingRequirement, pageUrl, parsedKinds, requirementsEnforced,
  screenshotPixel, scripts, writeFixtures,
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
  commands = scripts(folder, 'sidebar.scripts.json');
});

after(async () => {
  if (browser) await browser.close();
});

async function openPage(name) {
  const context = await browser.newContext({ viewport: { width: 280, height: 700 }, colorScheme: 'light' });
  const page = await context.newPage();
  await page.addInitScript(FAKE_MESSAGE_HANDLER);
  await page.goto(pageUrl(folder, name));
  await page.waitForFunction(() => window.__posted.some((text) => JSON.parse(text).type === 'ready'));
  await page.evaluate(() => { window.__posted.length = 0; });
  return { page, context };
}

const posted = async (page) => (await page.evaluate(() => window.__posted.slice())).map((text) => JSON.parse(text));
const clear = (page) => page.evaluate(() => { window.__posted.length = 0; });

// A point of an element: `part` 0.25 is its upper half, 0.75 its lower.
async function pointOf(locator, part = 0.5) {
  const box = await locator.boundingBox();
  assert.ok(box, 'the element is laid out');
  return { x: box.x + box.width / 2, y: box.y + box.height * part };
}

// A point in the list below its last row.
async function belowAllRows(page) {
  const rows = page.locator('#outline > *');
  const last = await rows.nth((await rows.count()) - 1).boundingBox();
  return { x: last.x + 100, y: last.y + last.height + 24 };
}

async function drag(page, from, to) {
  const start = await pointOf(from);
  await page.mouse.move(start.x, start.y);
  await page.mouse.down();
  await page.mouse.move(start.x, start.y + 6, { steps: 3 });
  await page.mouse.move(to.x, to.y, { steps: 8 });
  await page.mouse.up();
}

const group = (page, index) => page.locator('.file-group').nth(index);
const scene = (page, file, index) => group(page, file).locator('.scene-item').nth(index);
const header = (page, file) => group(page, file).locator('.file-header');

test('scene drops that would not move anything send nothing; another document takes it first', { skip }, async () => {
  const { page, context } = await openPage('sidebar.html');
  const storm = () => scene(page, 0, 1);
  for (const [target, part] of [[storm(), 0.25], [storm(), 0.75], [scene(page, 0, 0), 0.75], [scene(page, 0, 2), 0.25]]) {
    await drag(page, storm(), await pointOf(target, part));
  }
  assert.deepEqual(await posted(page), []);
  await drag(page, storm(), await pointOf(header(page, 1)));
  assert.deepEqual(await posted(page), [{ type: 'sidebarReorder', fromFile: 0, from: 1, toFile: 1, to: 0, epoch: 1 }]);
  await clear(page);
  await drag(page, storm(), await pointOf(scene(page, 1, 1), 0.75));
  assert.deepEqual(await posted(page), [{ type: 'sidebarReorder', fromFile: 0, from: 1, toFile: 1, to: 2, epoch: 1 }]);
  assert.deepEqual(parsedKinds((await page.evaluate(() => window.__posted.slice()))), ['sidebarReorder']);
  await context.close();
});

test('document drops: its own group and the boundary above it send nothing; below all rows is the end', { skip }, async () => {
  const { page, context } = await openPage('sidebar.html');
  await drag(page, header(page, 0), await pointOf(group(page, 0), 0.2));
  await drag(page, header(page, 0), await pointOf(group(page, 0), 0.8));
  await drag(page, header(page, 1), await pointOf(group(page, 0), 0.8));
  assert.deepEqual(await posted(page), []);
  await drag(page, header(page, 0), await belowAllRows(page));
  assert.deepEqual(await posted(page), [{ type: 'sidebarReorderFile', from: 0, to: 4, epoch: 1 }]);
  await clear(page);
  await drag(page, header(page, 2), await pointOf(group(page, 0), 0.2));
  assert.deepEqual(await posted(page), [{ type: 'sidebarReorderFile', from: 2, to: 0, epoch: 1 }]);
  await context.close();
});

test('a document that is not reorderable has no grip, takes no drop and cannot be collapsed', { skip }, async () => {
  const { page, context } = await openPage('sidebar.html');
  const untitled = group(page, 3);
  assert.equal(await untitled.locator('.grip').count(), 0);
  assert.equal(await header(page, 3).getAttribute('draggable'), null);
  assert.ok(await untitled.locator('.disclosure.empty').count() === 1);
  await untitled.locator('.disclosure').dispatchEvent('click');
  await drag(page, scene(page, 0, 0), await pointOf(header(page, 3)));
  await drag(page, scene(page, 0, 0), await pointOf(scene(page, 3, 0), 0.75));
  assert.deepEqual((await posted(page)).filter((m) => m.type !== 'sidebarOpenFile'), []);
  // Below all rows, a scene goes to the end of the last reorderable document.
  await drag(page, scene(page, 0, 0), await belowAllRows(page));
  assert.deepEqual((await posted(page)).at(-1), { type: 'sidebarReorder', fromFile: 0, from: 0, toFile: 2, to: 0, epoch: 1 });
  await context.close();

  const pinned = await openPage('sidebar_pinned.html');
  await drag(pinned.page, scene(pinned.page, 0, 0), await belowAllRows(pinned.page));
  assert.deepEqual(await posted(pinned.page), []);
  assert.equal(await pinned.page.locator('.grip').count(), 0);
  await pinned.context.close();
});

test('an outline pushed during a drag waits for its end, and the drop carries the old epoch', { skip }, async () => {
  const { page, context } = await openPage('sidebar.html');
  const start = await pointOf(scene(page, 0, 0));
  const target = await pointOf(scene(page, 0, 2), 0.75);
  await page.mouse.move(start.x, start.y);
  await page.mouse.down();
  await page.mouse.move(start.x, start.y + 8, { steps: 4 });
  await page.evaluate(commands.outlineAgain);
  await page.evaluate(commands.outlineShorter);
  assert.equal(await page.locator('.file-group').count(), 4);
  await page.mouse.move(target.x, target.y, { steps: 8 });
  await page.mouse.up();
  assert.deepEqual(await posted(page), [{ type: 'sidebarReorder', fromFile: 0, from: 0, toFile: 0, to: 3, epoch: 1 }]);
  await page.waitForFunction(() => document.querySelectorAll('.file-group').length === 2);
  assert.deepEqual(await page.locator('.file-header .name').allTextContents(), ['One', 'Two']);
  assert.equal(await page.evaluate(() => currentEpoch), 8);
  await context.close();
});

test('empty outlines: one document shows the empty text, two show a group each with an empty row', { skip }, async () => {
  const one = await openPage('sidebar_one_empty.html');
  assert.ok(await one.page.locator('#outline-empty').isVisible());
  assert.equal(await one.page.locator('#outline-empty').textContent(), 'No scenes yet');
  await one.context.close();
  const two = await openPage('sidebar_two_empty.html');
  assert.ok(!(await two.page.locator('#outline-empty').isVisible()));
  assert.equal(await two.page.locator('.file-group').count(), 2);
  assert.equal(await two.page.locator('.file-group .file-empty').count(), 2);
  await two.context.close();
});

test('names and labels that look like markup or placeholders show as they are', { skip }, async () => {
  const { page, context } = await openPage('sidebar_hostile.html');
  assert.deepEqual(await page.locator('.file-header .name').allTextContents(), ['{{SHARED_JS}}', '<i>x</i>']);
  assert.equal(await page.locator('.scene-item .label').first().textContent(), '</script><b>bold</b>');
  assert.equal(await page.locator('b').count(), 0);
  await context.close();
});

test('the tabs switch panes and tell the program', { skip }, async () => {
  const { page, context } = await openPage('sidebar.html');
  assert.ok(await page.locator('#pane-structure').isVisible());
  await page.locator('#tab-goals').click();
  assert.ok(await page.locator('#pane-goals').isVisible());
  assert.ok(!(await page.locator('#pane-structure').isVisible()));
  assert.ok(await page.locator('#tab-goals.active').count() === 1);
  await page.locator('#tab-structure').click();
  assert.deepEqual(await posted(page), [{ type: 'sidebarSelectPane', pane: 'goals' },
    { type: 'sidebarSelectPane', pane: 'structure' }]);
  await page.evaluate(commands.selectGoals);
  assert.ok(await page.locator('#pane-goals').isVisible());
  await context.close();
});

test('goal fields: Escape commits before closing, Enter commits, negatives reach the parser, dates are sent', { skip }, async () => {
  const { page, context } = await openPage('sidebar_goals.html');
  await page.locator('#daily-goal').fill('');
  await page.locator('#daily-goal').pressSequentially('750');
  await page.keyboard.press('Escape');
  assert.deepEqual(await posted(page), [{ type: 'dailyGoalChanged', value: 750 }, { type: 'close' }]);
  await clear(page);

  await page.locator('#word-target').fill('');
  await page.locator('#word-target').pressSequentially('90000');
  await page.keyboard.press('Enter');
  await page.locator('#daily-goal').fill('-5');
  await page.keyboard.press('Enter');
  await page.locator('#deadline').fill('2027-02-03');
  const texts = await page.evaluate(() => window.__posted.slice());
  assert.deepEqual(texts.map((text) => JSON.parse(text)), [
    { type: 'wordTargetChanged', value: 90000 },
    { type: 'dailyGoalChanged', value: -5 },
    { type: 'deadlineChanged', value: '2027-02-03' },
  ]);
  const kinds = parsedKinds(texts);
  assert.equal(kinds[0], 'wordTargetChanged');
  assert.match(kinds[1], /^refused: /);
  assert.equal(kinds[2], 'deadlineChanged');
  await context.close();
});

test('statsUpdate sets the labels and the bars', { skip }, async () => {
  const { page, context } = await openPage('sidebar_goals.html');
  await page.evaluate(commands.stats);
  const text = (id) => page.locator('#' + id).textContent();
  assert.equal(await text('today-label'), '250 / 500 (37%)');
  assert.equal(await text('manuscript-label'), '30000 / 80000 (37%)');
  assert.equal(await text('doc-words'), '900');
  assert.equal(await text('manuscript-words'), '30000');
  assert.equal(await text('chars'), '4321');
  assert.equal(await text('session'), '1 hr 1 min');
  assert.equal(await text('flow'), '12%');
  assert.equal(await page.evaluate(() => document.getElementById('today-bar').style.width), '37.5%');
  await page.waitForTimeout(450);
  const track = await page.locator('#today-bar').locator('..').boundingBox();
  const edge = track.x + track.width * 0.375;
  const y = track.y + track.height / 2;
  const inside = await screenshotPixel(page, 'sidebar-bar-inside', Math.floor(edge) - 2, y);
  const outside = await screenshotPixel(page, 'sidebar-bar-outside', Math.ceil(edge) + 2, y);
  assert.ok(inside[0] < outside[0] - 20, `the fill ends at 37.5 % of the track (${inside} vs ${outside})`);
  await context.close();
});
