// @vitest-environment happy-dom
import { act } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { apiClient } from '@/api/client';
import { contactsCache } from '@/model/contacts/contacts-cache';
import { PresenceModel } from '@/model/contacts/presence';
import { fakeAdapter, type FakeRequest } from '@/test/fake-http';
import { renderScreen } from '@/test/render';
import { ContactsScreen } from './ContactsScreen';

const original = apiClient.defaults.adapter;
const contact = (user_id: number, name: string, extra: object = {}) => ({ user_id, name, username: name.toLowerCase(), status: 'online', ...extra });
let requests: FakeRequest[];

function serve(list: object[]) {
  const fake = fakeAdapter(() => ({ status: 200, data: { contacts: list } }));
  apiClient.defaults.adapter = fake.adapter;
  requests = fake.requests;
}
const listRequests = () => requests.filter((r) => r.url.endsWith('/api/v2/contacts')).length;

const views: Array<{ unmount: () => void }> = [];
async function show() {
  const view = await renderScreen(<ContactsScreen />, { at: '/contacts' });
  views.push(view);
  await view.settle();
  return view;
}

afterEach(() => {
  for (const view of views.splice(0)) view.unmount();
  if (original) apiClient.defaults.adapter = original;
  contactsCache.invalidateContactsCache();
  PresenceModel.clear();
  vi.useRealTimers();
});

describe('the contacts screen', () => {
  it('shows requests, then favourites and the others by name, with live presence', async () => {
    serve([contact(3, 'Zoe'), contact(2, 'Tess', { is_favorite: true }), contact(4, 'Bob', { request_incoming: true }), contact(5, 'Ann')]);
    const view = await show();
    const names = () => view.qa('[data-testid="contact-row"] .ui-row__title').map((e) => e.textContent);
    expect(names()).toEqual(['Bob', 'Tess', 'Ann', 'Zoe']);
    act(() => PresenceModel.apply({ user_id: 2, status: 'dnd' }));
    expect(view.qa('[data-testid="contact-row"]')[1]!.querySelector('.presence-dot')?.className).toContain('presence-dot--dnd');
  });

  it('opened twice within 30 s the list is requested once; a contact change loads it again', async () => {
    serve([contact(2, 'Tess')]);
    const first = await show();
    first.unmount();
    const second = await show();
    expect(listRequests()).toBe(1);
    expect(second.qa('[data-testid="contact-row"]')).toHaveLength(1);
    act(() => contactsCache.invalidateContactsCache());
    await second.settle();
    expect(listRequests()).toBe(2);
  });
});
