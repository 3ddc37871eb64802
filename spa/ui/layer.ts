import { useEffect, useRef, type RefObject } from 'react';

/**
 * Dialogs and sheets open over each other (a question over a sheet, a sheet over a sheet): only the
 * top one answers Escape and keeps Tab inside itself. The order is the order of opening.
 */
const openLayers: symbol[] = [];

const FOCUSABLE = [
  'a[href]',
  'button:not([disabled])',
  'input:not([disabled]):not([type="hidden"])',
  'select:not([disabled])',
  'textarea:not([disabled])',
  '[tabindex]:not([tabindex="-1"])',
].join(',');

function focusablesIn(container: HTMLElement): HTMLElement[] {
  return [...container.querySelectorAll<HTMLElement>(FOCUSABLE)];
}

export function isTopLayer(layer: symbol): boolean {
  return openLayers[openLayers.length - 1] === layer;
}

/**
 * Makes `container` a modal layer while mounted: focus moves into it (to the element marked
 * `data-autofocus`, else the first focusable one, else the container) and goes back where it was
 * when the layer closes. `onDismiss` null means Escape does nothing (a step that must not be left).
 */
export function useModalLayer(container: RefObject<HTMLElement | null>, onDismiss: (() => void) | null): void {
  const dismiss = useRef(onDismiss);
  dismiss.current = onDismiss;

  useEffect(() => {
    const layer = Symbol('layer');
    openLayers.push(layer);
    const previous = document.activeElement instanceof HTMLElement ? document.activeElement : null;
    const root = container.current;
    if (root) {
      const target = root.querySelector<HTMLElement>('[data-autofocus]') ?? focusablesIn(root)[0] ?? root;
      target.focus();
    }

    const onKey = (event: KeyboardEvent) => {
      if (!isTopLayer(layer)) return;
      if (event.key === 'Escape') {
        event.preventDefault();
        dismiss.current?.();
        return;
      }
      const box = container.current;
      if (event.key !== 'Tab' || !box) return;
      const items = focusablesIn(box);
      if (items.length === 0) {
        event.preventDefault();
        return;
      }
      const first = items[0]!;
      const last = items[items.length - 1]!;
      const active = document.activeElement;
      if (event.shiftKey && (active === first || !box.contains(active))) {
        event.preventDefault();
        last.focus();
      } else if (!event.shiftKey && (active === last || !box.contains(active))) {
        event.preventDefault();
        first.focus();
      }
    };
    document.addEventListener('keydown', onKey);
    return () => {
      document.removeEventListener('keydown', onKey);
      openLayers.splice(openLayers.indexOf(layer), 1);
      if (previous?.isConnected) previous.focus();
    };
  }, [container]);
}
