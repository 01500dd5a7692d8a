// SPDX-FileCopyrightText: 2026 The Rebondo authors
// SPDX-License-Identifier: MIT
//
// The page's buttons as a player finds them, for the touch tests and the
// second player's: by their accessible names, and tapped with a finger.
import assert from 'node:assert/strict';

// The visible controls, by their accessible names, with their boxes.
export async function controls(page) {
  const tree = await page.accessibility.snapshot();
  const names = [];
  const walk = (node) => {
    if (node.role === 'button') names.push(node.name);
    (node.children || []).forEach(walk);
  };
  walk(tree);
  const found = {};
  for (const name of names) {
    const handle = await page.$(`aria/${name}[role="button"]`);
    found[name] = await handle.boundingBox();
    await handle.dispose();
  }
  return found;
}

export async function tap(page, name) {
  const box = (await controls(page))[name];
  assert.ok(box, `no control "${name}" in view`);
  await page.touchscreen.tap(box.x + box.width / 2, box.y + box.height / 2);
}
