// The desktop window's own title bar (accessibility labels of its buttons).
export default {
  minimize: "Minimize",
  maximize: "Maximize",
  restore: "Restore",
  close: "Close",
  tray_title: "Quorble keeps running",
  tray_text: "Closing the window keeps Quorble in the tray, where downloads and local models go on. Open it again from the tray icon; quit it from the tray menu.",
  tray_ok: "Got it",
};
