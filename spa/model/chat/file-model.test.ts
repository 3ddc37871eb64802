import { describe, expect, it, vi } from 'vitest';
import { AxiosError } from 'axios';
import { createFileModel, MAX_FILE_BYTES, MAX_PARALLEL_UPLOADS } from './file-model';

const file = (name: string, type = 'application/pdf', size = 10) => {
  const f = new File(['x'], name, { type });
  Object.defineProperty(f, 'size', { value: size });
  return f;
};

function setup(upload: (f: File) => Promise<{ id: string }>) {
  const notify = vi.fn();
  let n = 0;
  const model = createFileModel({ upload: vi.fn(upload), notify, texts: () => ({ notSupported: (x) => `unsupported ${x}`, uploadFailed: (x) => `failed ${x}` }), newId: () => `l${++n}` });
  return { model, notify };
}

describe('the attachments store', () => {
  it('attaches at most 20, skips an oversized file silently, names an unsupported one', async () => {
    const s = setup(async (f) => ({ id: `id-${f.name}` }));
    s.model.uploadWebFiles([file('big.pdf', 'application/pdf', MAX_FILE_BYTES + 1), file('song.exe', 'application/x-msdownload')]);
    expect(s.model.files()).toEqual([]);
    expect(s.notify).toHaveBeenCalledWith('unsupported song.exe');
    s.model.uploadWebFiles(Array.from({ length: 25 }, (_, i) => file(`f${i}.md`, '')));
    expect(s.model.files()).toHaveLength(20);
    expect(s.model.canPickMore()).toBe(false);
    await vi.waitFor(() => expect(s.model.successfulFileIds()).toHaveLength(20));
    expect(s.model.hasLoading()).toBe(false);
  });

  it('uploads at most five at a time', async () => {
    let running = 0;
    let most = 0;
    const s = setup(async (f) => {
      running += 1;
      most = Math.max(most, running);
      await new Promise((r) => setTimeout(r, 1));
      running -= 1;
      return { id: f.name };
    });
    s.model.uploadWebFiles(Array.from({ length: 12 }, (_, i) => file(`f${i}.pdf`)));
    expect(s.model.hasLoading()).toBe(true);
    await vi.waitFor(() => expect(s.model.successfulFileIds()).toHaveLength(12));
    expect(most).toBe(MAX_PARALLEL_UPLOADS);
  });

  it.each([
    ['a first failure is retried without a notice', 1, 'success', null],
    ['a second failure drops the file with the service message', 2, null, 'Too big for us'],
  ])('%s', async (_name, failures, state, notice) => {
    let tries = 0;
    const s = setup(async () => {
      tries += 1;
      if (tries <= failures) throw new AxiosError('no', 'ERR_BAD_REQUEST', undefined, {}, { status: 413, data: { message: 'Too big for us' }, statusText: '', headers: {}, config: {} as never });
      return { id: 'ok' };
    });
    s.model.uploadWebFiles([file('a.pdf')]);
    await vi.waitFor(() => expect(s.model.hasLoading()).toBe(false));
    expect(s.model.files()[0]?.state ?? null).toBe(state);
    expect(s.notify.mock.calls[0]?.[0] ?? null).toBe(notice);
  });

  it('removing a file cancels its upload; a library file is added once without uploading', async () => {
    const s = setup((f) => new Promise(() => void f));
    s.model.uploadWebFiles([file('a.pdf')]);
    s.model.removeFile('l1');
    expect(s.model.files()).toEqual([]);
    s.model.addExistingUploadedFiles([{ id: 7, file_original_name: 'lib.pdf' }, { id: 7 }]);
    expect(s.model.files().map((f) => [f.name, f.state])).toEqual([['lib.pdf', 'success']]);
    expect(s.model.successfulFileIds()).toEqual(['7']);
  });
});
