// SPDX-FileCopyrightText: 2026 The Rebondo authors
// SPDX-License-Identifier: MIT
//
// Full screen: the touch layout's control (full screen, and landscape where
// the browser lets a page keep it) and the desktop's beside the keys table;
// pressed again, or Esc, back to the page. On a desktop, the page's full
// screen and the browser's own (F11) show the field alone, at the largest
// whole scale that fits, centred on black (layout.js, index.html's body.full).
const root = document.documentElement;

// True while the page fills the screen: its own full screen, or the
// browser's, which some browsers tell by display-mode and all by a window
// exactly as large as the screen.
export const fullScreen = () => document.fullscreenElement != null ||
  window.matchMedia('(display-mode: fullscreen)').matches ||
  (window.innerWidth === window.screen.width && window.innerHeight === window.screen.height);

function toggle() {
  if (document.fullscreenElement) {
    document.exitFullscreen().catch(() => {});
    return;
  }
  root.requestFullscreen({ navigationUI: 'hide' })
    .then(() => window.screen.orientation?.lock?.('landscape'))
    .catch(() => {});
}

export function fullScreenControl() {
  const buttons = [document.getElementById('fullscreen'), document.getElementById('fullscreen-desktop')];
  if (!root.requestFullscreen) {
    buttons.forEach((button) => { button.hidden = true; });
    return;
  }
  buttons.forEach((button) => button.addEventListener('click', toggle));
  // Where the browser leaves Esc to the page.
  window.addEventListener('keydown', (e) => {
    if (e.key === 'Escape' && document.fullscreenElement) document.exitFullscreen().catch(() => {});
  });
}
