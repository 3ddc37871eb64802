// The desktop window's own title bar (accessibility labels of its buttons).
export default {
  minimize: "Minimize",
  maximize: "Maximize",
  restore: "Restore",
  close: "Close",
};
