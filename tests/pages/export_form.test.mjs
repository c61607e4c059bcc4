// The export form in a real browser: the standard formats shown only for
// the standard family, and what Export, Cancel and Escape send.
import { test } from 'node:test';
import assert from 'node:assert/strict';

import { parsedKinds } from './harness.mjs';
import { openDialogPage, posted, skip } from './dialog_page.mjs';

test('the standard formats show only while "standard" is chosen', { skip }, async () => {
  const { page, context } = await openDialogPage('export_form.html', 440, 560);
  assert.equal(await page.isVisible('#std-format'), false);
  await page.check('input[name="family"][value="standard"]');
  assert.equal(await page.isVisible('#std-format'), true);
  assert.equal(await page.locator('#std-format input[type="radio"]').count(), 3);
  await page.check('input[name="family"][value="shunn"]');
  assert.equal(await page.isVisible('#std-format'), false);
  await context.close();
});

test('Export sends all eight members as typed', { skip }, async () => {
  const { page, context } = await openDialogPage('export_form.html', 440, 560);
  assert.equal(await page.inputValue('#address'), '1 Quay Road\nPortsea');
  await page.fill('#first-name', 'Anna & <Maria>');
  await page.fill('#last-name', '<Berg> & Co');
  await page.fill('#title', ' The Long Tide ');
  await page.check('input[name="family"][value="standard"]');
  await page.check('input[name="stdFormat"][value="pdf"]');
  await page.click('#export');
  const messages = await posted(page);
  assert.deepEqual(messages, [{
    type: 'exportManuscript',
    firstName: 'Anna & <Maria>',
    lastName: '<Berg> & Co',
    address: '1 Quay Road\nPortsea',
    phone: '0123',
    email: 'anna@example.org',
    title: ' The Long Tide ',
    family: 'standard',
    stdFormat: 'pdf',
  }]);
  assert.deepEqual(parsedKinds(messages.map((m) => JSON.stringify(m))), ['exportManuscript']);
  await context.close();
});

test('Cancel and Escape send close', { skip }, async () => {
  const { page, context } = await openDialogPage('export_form.html', 440, 560);
  await page.click('#cancel');
  await page.focus('#title');
  await page.keyboard.press('Escape');
  assert.deepEqual(await posted(page), [{ type: 'close' }, { type: 'close' }]);
  await context.close();
});
