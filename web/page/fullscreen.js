// SPDX-FileCopyrightText: 2026 The Rebondo authors
// SPDX-License-Identifier: MIT
//
// The touch layout's Full screen control: full screen, and landscape where
// the browser lets a page keep it; pressed again, back to the page.
export function fullScreenControl() {
  const button = document.getElementById('fullscreen');
  const root = document.documentElement;
  if (!root.requestFullscreen) {
    button.hidden = true;
    return;
  }
  button.addEventListener('click', () => {
    if (document.fullscreenElement) {
      document.exitFullscreen().catch(() => {});
      return;
    }
    root.requestFullscreen({ navigationUI: 'hide' })
      .then(() => window.screen.orientation?.lock?.('landscape'))
      .catch(() => {});
  });
}
