import { useRef, type PointerEvent } from 'react';
import { WEB_PANEL_RESIZE_HIT_PX } from '@/lib/web-shell-panels';

interface ResizeHandleProps {
  side: 'left' | 'right';
  width: number;
  label: string;
  /** The width the pointer asks for; the caller clamps it. */
  onResize: (width: number) => void;
}

/**
 * The grab zone on a panel's inner edge. Dragging towards the centre widens the panel on the
 * right and narrows the one on the left, and the reverse.
 */
export function ResizeHandle({ side, width, label, onResize }: ResizeHandleProps) {
  const drag = useRef<{ x: number; width: number } | null>(null);
  const direction = side === 'left' ? 1 : -1;

  const onPointerDown = (event: PointerEvent<HTMLDivElement>) => {
    drag.current = { x: event.clientX, width };
    event.currentTarget.setPointerCapture?.(event.pointerId);
    event.preventDefault();
  };
  const onPointerMove = (event: PointerEvent<HTMLDivElement>) => {
    if (!drag.current) return;
    onResize(drag.current.width + direction * (event.clientX - drag.current.x));
  };
  const end = () => {
    drag.current = null;
  };

  return (
    <div
      className={`resize-handle resize-handle--${side}`}
      style={{ width: WEB_PANEL_RESIZE_HIT_PX }}
      role="separator"
      aria-orientation="vertical"
      aria-label={label}
      aria-valuenow={Math.round(width)}
      tabIndex={0}
      onPointerDown={onPointerDown}
      onPointerMove={onPointerMove}
      onPointerUp={end}
      onPointerCancel={end}
      onKeyDown={(event) => {
        if (event.key === 'ArrowLeft') onResize(width - 16 * direction);
        if (event.key === 'ArrowRight') onResize(width + 16 * direction);
      }}
    />
  );
}
