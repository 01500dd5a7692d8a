// SPDX-FileCopyrightText: 2026 The Rebondo authors
// SPDX-License-Identifier: MIT
//
// The page's one line of text under the field (over it on a touch screen):
// "Loading...", the game's error line, how to start again, an update.
const line = document.getElementById('message');

export function say(text, error = false) {
  line.textContent = text;
  line.className = error ? 'error' : '';
}

// What the line says now, and whether it is an error.
export function said() {
  return { text: line.textContent, error: line.className === 'error' };
}
