// @vitest-environment happy-dom
import { useState } from 'react';
import { describe, expect, it, vi } from 'vitest';
import { renderScreen } from '@/test/render';
import { Avatar, Button, ConfirmDialog, Dialog, initialsOf, Sheet } from './index';
import { Menu } from './Menu';

/** A sheet that can open a question over itself, the way the model sheet asks before deleting. */
function SheetWithQuestion({ onSheetClose, onCancel }: { onSheetClose: () => void; onCancel: () => void }) {
  const [asking, setAsking] = useState(false);
  return (
    <>
      <Button testId="outside">outside</Button>
      <Sheet title="Model" onClose={onSheetClose} testId="sheet">
        <Button testId="ask" onClick={() => setAsking(true)}>
          Delete
        </Button>
        {asking && (
          <ConfirmDialog
            title="Delete?"
            text="It goes for good."
            confirmLabel="Delete"
            destructive
            onCancel={() => {
              onCancel();
              setAsking(false);
            }}
            onConfirm={() => undefined}
            testId="question"
          />
        )}
      </Sheet>
    </>
  );
}

describe('dialogs and sheets', () => {
  it('Escape closes only the top layer, focus starts on the harmless answer and returns where it was', async () => {
    const onSheetClose = vi.fn();
    const onCancel = vi.fn();
    const view = await renderScreen(<SheetWithQuestion onSheetClose={onSheetClose} onCancel={onCancel} />);
    const ask = view.byTestId('ask');
    ask.focus();
    await view.click(ask);
    expect(document.activeElement).toBe(view.byTestId('question-cancel'));
    expect(view.byRole('button', 'Cancel')).toBe(view.byTestId('question-cancel'));

    await view.press('Escape');
    expect(onCancel).toHaveBeenCalledTimes(1);
    expect(onSheetClose).not.toHaveBeenCalled();
    expect(view.q('[data-testid="question"]')).toBeNull();
    expect(document.activeElement).toBe(ask);

    await view.press('Escape');
    expect(onSheetClose).toHaveBeenCalledTimes(1);
  });

  it('Tab stays inside the top layer', async () => {
    const view = await renderScreen(<SheetWithQuestion onSheetClose={() => undefined} onCancel={() => undefined} />);
    await view.click(view.byTestId('ask'));
    const confirm = view.byTestId('question-confirm');
    confirm.focus();
    await view.press('Tab');
    expect(document.activeElement).toBe(view.byTestId('question-cancel'));
    await view.press('Tab', { shiftKey: true });
    expect(document.activeElement).toBe(confirm);
  });

  it('a dialog without onClose ignores Escape and its backdrop; one with it closes from both', async () => {
    const onClose = vi.fn();
    const view = await renderScreen(
      <>
        <Dialog title="Working" onClose={null} testId="busy" />
      </>,
    );
    await view.press('Escape');
    await view.click(view.byTestId('busy-backdrop'));
    expect(view.q('[data-testid="busy"]')).not.toBeNull();
    view.unmount();

    const closable = await renderScreen(<Dialog title="Done" onClose={onClose} testId="done" />);
    await closable.click(closable.byTestId('done-backdrop'));
    await closable.press('Escape');
    expect(onClose).toHaveBeenCalledTimes(2);
    expect(closable.byRole('dialog', 'Done')).toBe(closable.byTestId('done'));
  });
});

describe('Menu', () => {
  it('opens from its button by keyboard, leaves out missing items and runs the chosen one', async () => {
    const rename = vi.fn();
    const remove = vi.fn();
    const view = await renderScreen(
      <Menu
        label="More"
        testId="menu"
        items={[{ label: 'Rename', onSelect: rename }, false, null, { label: 'Delete', onSelect: remove, danger: true }]}
      />,
    );
    const trigger = view.byRole('button', 'More');
    trigger.focus();
    await view.press('Enter');
    expect(view.qa('[role="menuitem"]').map((item) => item.textContent)).toEqual(['Rename', 'Delete']);
    await view.click(view.byRole('menuitem', 'Delete'));
    expect(remove).toHaveBeenCalledTimes(1);
    expect(rename).not.toHaveBeenCalled();
    expect(view.q('[role="menu"]')).toBeNull();
  });
});

describe('Avatar', () => {
  it.each([
    ['two words', 'Ada Lovelace', 'AL'],
    ['one word', 'tess', 'T'],
    ['extra blanks and words', '  grace  brewster hopper ', 'GB'],
    ['letters outside the basic plane', '𝒜da 𝒷yron', '𝒜𝒷'],
    ['nothing', '   ', ''],
  ])('initials of %s', (_case, name, initials) => {
    expect(initialsOf(name)).toBe(initials);
  });

  it('shows the initials when the picture cannot be loaded', async () => {
    const view = await renderScreen(<Avatar name="Ada Lovelace" src="/broken.png" />);
    const img = view.q('img.ui-avatar')!;
    expect(img).not.toBeNull();
    await view.fire(img, new Event('error'));
    expect(view.q('img.ui-avatar')).toBeNull();
    expect(view.q('.ui-avatar')?.textContent).toBe('AL');
  });
});
