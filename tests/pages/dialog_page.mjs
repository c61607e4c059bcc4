// What the page tests of Preferences, the export form and the reflection
// share: one browser for a file, the pages written by the program's
// builders, and the texts each page posted.
import { before, after } from 'node:test';

import { FAKE_MESSAGE_HANDLER, launchBrowser, missingRequirement, pageUrl, requirementsEnforced, writeFixtures } from './harness.mjs';

const missing = missingRequirement();
if (missing && requirementsEnforced()) throw new Error(missing + ' (TESSARY_CI_REQUIRE is set: the page tests must run)');
export const skip = missing ? missing : false;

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

// Opens a page at the panel's width and waits for its "ready".
export async function openDialogPage(name, width, height) {
  const context = await browser.newContext({ viewport: { width, height }, colorScheme: 'light' });
  const page = await context.newPage();
  await page.addInitScript(FAKE_MESSAGE_HANDLER);
  await page.goto(pageUrl(folder, name));
  await page.waitForFunction(() => window.__posted.some((text) => JSON.parse(text).type === 'ready'));
  // The height the page reported before "ready", as the program sees it.
  const reportedHeight = await lastHeight(page);
  await page.evaluate(() => { window.__posted.length = 0; });
  return { page, context, reportedHeight };
}

export const posted = async (page) => (await page.evaluate(() => window.__posted.slice())).map((text) => JSON.parse(text));

// The last height the page reported.
export async function lastHeight(page) {
  const all = (await page.evaluate(() => window.__posted.slice())).map((text) => JSON.parse(text));
  const heights = all.filter((message) => message.type === 'autoHeight');
  return heights.length ? heights.at(-1).height : null;
}
