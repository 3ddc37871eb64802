// Rendered message text: code blocks and the sources an answer cites.
export default {
  copy_code: 'Copy code',
  sources: 'Sources',
  footnotes: 'Footnotes',
};
