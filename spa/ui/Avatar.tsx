import { useState } from 'react';

/** Background colours for initials; the same name always gets the same one. */
const HUES = [211, 260, 330, 14, 36, 150, 180, 290];

function hueOf(name: string): number {
  let hash = 0;
  for (const char of name) hash = (hash * 31 + char.codePointAt(0)!) >>> 0;
  return HUES[hash % HUES.length]!;
}

/** Up to two letters: the first of the first two words ("Ada Lovelace" → "AL"). */
export function initialsOf(name: string): string {
  const words = name.trim().split(/\s+/).filter(Boolean);
  return words
    .slice(0, 2)
    .map((word) => [...word][0]!.toLocaleUpperCase())
    .join('');
}

export interface AvatarProps {
  name: string;
  /** An address already resolved by the caller; a picture that fails to load falls back to initials. */
  src?: string | null | undefined;
  size?: number | undefined;
}

/** A person's or an assistant's picture, or their initials on a colour of their own. */
export function Avatar({ name, src, size = 40 }: AvatarProps) {
  const [failed, setFailed] = useState<string | null>(null);
  const style = { width: size, height: size, fontSize: Math.round(size * 0.4) };
  if (src && failed !== src) {
    return <img className="ui-avatar" src={src} alt="" style={style} onError={() => setFailed(src)} />;
  }
  return (
    <span className="ui-avatar" aria-hidden="true" style={{ ...style, background: `hsl(${hueOf(name)} 55% 45%)` }}>
      {initialsOf(name)}
    </span>
  );
}
