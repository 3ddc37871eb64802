import { describe, expect, it } from 'vitest';
import { loadsByItself, safeImageUrl } from './image-address';

const SERVICE = new Set(['https://quorble.example']);

describe('image addresses in messages', () => {
  it.each([
    { name: 'the service', src: 'https://quorble.example/app/files/a.png', safe: 'https://quorble.example/app/files/a.png', loads: true },
    { name: 'a data: picture', src: 'data:image/png;base64,iVBORw0KGgo=', safe: 'data:image/png;base64,iVBORw0KGgo=', loads: true },
    { name: 'an object the page made', src: 'blob:https://quorble.example/0b1c', safe: 'blob:https://quorble.example/0b1c', loads: true },
    { name: 'another server', src: 'http://tracker.example/pixel.gif', safe: 'http://tracker.example/pixel.gif', loads: false },
    { name: 'the service on another port', src: 'https://quorble.example:8443/a.png', safe: 'https://quorble.example:8443/a.png', loads: false },
    { name: 'a look-alike host', src: 'https://quorble.example.evil.example/a.png', safe: 'https://quorble.example.evil.example/a.png', loads: false },
    { name: 'http to the service', src: 'http://quorble.example/a.png', safe: 'http://quorble.example/a.png', loads: false },
  ])('$name', ({ src, safe, loads }) => {
    expect(safeImageUrl(src)).toBe(safe);
    expect(loadsByItself(safe, SERVICE)).toBe(loads);
  });

  it.each(['javascript:alert(1)', 'data:text/html,<script>alert(1)</script>', 'file:///etc/passwd', '/app/files/a.png', 'mailto:a@b.example', ''])(
    '%s is no image address',
    (src) => {
      expect(safeImageUrl(src)).toBeNull();
    },
  );
});
