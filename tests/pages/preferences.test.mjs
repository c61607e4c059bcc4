// The Preferences page in a real browser: what each control sends.
import { test } from 'node:test';
import assert from 'node:assert/strict';

import { parsedKinds } from './harness.mjs';
import { openDialogPage, posted, skip } from './dialog_page.mjs';

test('the theme list driven by the keyboard sends the chosen index', { skip }, async () => {
  const { page, context } = await openDialogPage('preferences.html', 400, 270);
  await page.focus('#theme');
  const before = await page.$eval('#theme', (select) => select.selectedIndex);
  await page.keyboard.press('ArrowDown');
  await page.waitForFunction(() => window.__posted.length > 0);
  const messages = await posted(page);
  assert.deepEqual(messages, [{ type: 'themeChanged', index: before + 1 }]);
  assert.deepEqual(parsedKinds(messages.map((m) => JSON.stringify(m))), ['themeChanged']);
  await context.close();
});

test('a text-size button takes "active" and sends its index; check boxes send their level', { skip }, async () => {
  const { page, context } = await openDialogPage('preferences.html', 400, 270);
  assert.deepEqual(await page.$$eval('#text-size button', (buttons) => buttons.map((b) => b.className)), ['active', '', '']);
  await page.click('#text-size button[data-index="2"]');
  assert.deepEqual(await page.$$eval('#text-size button', (buttons) => buttons.map((b) => b.className)), ['', '', 'active']);
  await page.click('#scene-divider');
  await page.click('.scene-heading[data-level="3"]');
  await page.click('.scene-heading[data-level="1"]');
  const messages = await posted(page);
  assert.deepEqual(messages, [
    { type: 'textSizeChanged', index: 2 },
    { type: 'sceneDividerChanged', enabled: false },
    { type: 'sceneHeadingChanged', level: 3, enabled: false },
    { type: 'sceneHeadingChanged', level: 1, enabled: true },
  ]);
  assert.deepEqual(parsedKinds(messages.map((m) => JSON.stringify(m))),
    ['textSizeChanged', 'sceneDividerChanged', 'sceneHeadingChanged', 'sceneHeadingChanged']);
  await context.close();
});

test('Escape on the page sends close', { skip }, async () => {
  const { page, context } = await openDialogPage('preferences.html', 400, 270);
  await page.keyboard.press('Escape');
  assert.deepEqual(await posted(page), [{ type: 'close' }]);
  await context.close();
});

test('the longer German texts make the reported height grow', { skip }, async () => {
  const height = async (name) => {
    const { context, reportedHeight } = await openDialogPage(name, 400, 270);
    await context.close();
    return reportedHeight;
  };
  const english = await height('preferences.html');
  const german = await height('preferences_de.html');
  assert.ok(german > english, `German ${german} should be taller than English ${english}`);
});
