// The reflection page in a real browser: its Close button, and empty lines
// that take no space.
import { test } from 'node:test';
import assert from 'node:assert/strict';

import { openDialogPage, posted, skip } from './dialog_page.mjs';

test('the Close button sends close', { skip }, async () => {
  const { page, context } = await openDialogPage('reflection_plain.html', 380, 180);
  await page.click('button.close');
  assert.deepEqual(await posted(page), [{ type: 'close' }]);
  await context.close();
});

test('an empty support line and footnote take no space', { skip }, async () => {
  const measure = async (name) => {
    const { page, context, reportedHeight } = await openDialogPage(name, 380, 180);
    const result = await page.evaluate((height) => ({
      height,
      hidden: [...document.querySelectorAll('.support, .footnote')].map((e) => getComputedStyle(e).display === 'none'),
      footnoteLines: Math.round(document.querySelector('.footnote').getBoundingClientRect().height / 16.8),
    }), reportedHeight);
    await context.close();
    return result;
  };
  const plain = await measure('reflection_plain.html');
  const footnoted = await measure('reflection_footnote.html');
  assert.deepEqual(plain.hidden, [true, true]);
  assert.deepEqual(footnoted.hidden, [false, false]);
  assert.ok(footnoted.footnoteLines >= 2, 'the footnote wraps to two lines');
  assert.ok(plain.height < footnoted.height, `${plain.height} should be less than ${footnoted.height}`);
});
