// Rendered message text: code blocks, the sources an answer cites, texts too complex to format, outside images.
export default {
  copy_code: 'Copy code',
  sources: 'Sources',
  footnotes: 'Footnotes',
  too_complex: 'This message is too complex to format.',
  show_as_text: 'Show as text',
  load_image: 'Load image',
};
