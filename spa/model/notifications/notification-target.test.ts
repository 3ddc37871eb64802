import { afterEach, describe, expect, it, vi } from 'vitest';
import { i18n } from '@/lib/i18n';
import { navigateToNotificationData, resolveNotificationTarget, setAppNavigator, targetAddress } from './notification-target';
import { notificationText } from './notification-text';

const t = i18n.t.bind(i18n);

describe('notification texts', () => {
  it.each([
    { type: 'chat_invite', data: { from_user: 'tess', chat_name: 'Team' }, text: 'tess invited you to chat "Team"' },
    { type: 'chat_invite', data: { chat_name: 'Team' }, text: 'Someone invited you to chat "Team"' },
    { type: 'invite_accepted', data: { from_user: 'tess', context: 'folder', folder_name: 'Research', chat_name: 'x' }, text: 'tess accepted your invite to folder "Research"' },
    { type: 'invite_declined', data: { from_user: 'tess', chat_name: 'Team' }, text: 'tess declined your invite to chat "Team"' },
    { type: 'member_role_changed', data: { context: 'folder', folder_name: 'Research' }, text: 'Your permissions were updated in "Research"' },
    { type: 'new_message_in_folder_chat', data: { from_user: 'tess', chat_name: 'Notes', folder_name: 'Research' }, text: 'tess sent a new message in "Notes" (folder "Research")' },
    { type: 'member_left_folder', data: { from_user: 'tess', folder_name: 'Research' }, text: 'tess left folder "Research"' },
    { type: 'kanban_task_completed', data: { task_title: 'Ship it' }, text: 'Task "Ship it" was completed' },
    { type: 'file_conversion_completed', data: { file_name: 'a.pdf' }, text: '"a.pdf" is ready' },
    { type: 'spider_scan_failed', data: { url: 'https://example.org' }, text: 'Spider scan failed for https://example.org' },
    { type: 'new_message_in_shared_chat', data: { from_user: 'tess' }, text: 'tess sent a new message in ""' },
    { type: 'something_new', data: {}, text: 'Notification' },
  ])('$type: $text', ({ type, data, text }) => {
    expect(notificationText({ type, data }, t)).toBe(text);
  });
});

describe('notification targets', () => {
  it.each([
    { type: 'new_dm_message', data: { chat_uuid: 'c1' }, to: '/chat?id=c1' },
    { type: 'member_removed_from_chat', data: { chat_uuid: 7 }, to: '/chat?id=7' },
    { type: 'invite_accepted', data: { context: 'folder', folder_uuid: 'f1', chat_uuid: 'c1' }, to: '/folder/f1' },
    { type: 'invite_accepted', data: { chat_uuid: 'c1', folder_uuid: 'f1' }, to: '/chat?id=c1' },
    { type: 'folder_sync_failed', data: { folder_uuid: 'f1' }, to: '/folder/f1' },
    { type: 'kanban_task_assigned', data: { folder_uuid: 'f1', task_uuid: 't9' }, to: '/folder/f1/kanban?task=t9' },
    { type: 'kanban_task_completed', data: { task_uuid: 't9' }, to: null },
    { type: 'chat_invite', data: {}, to: null },
    { type: 'contact_request', data: { from_user_id: 3 }, to: null },
  ])('$type with $data → $to', ({ type, data, to }) => {
    const target = resolveNotificationTarget(type, data);
    expect(target && targetAddress(target)).toBe(to);
  });

  afterEach(() => setAppNavigator(null));

  it('a system notification routes the page, except for answers of assistants', async () => {
    const navigate = vi.fn();
    setAppNavigator(navigate);
    expect(await navigateToNotificationData({ type: 'new_dm_message', chat_uuid: 'c1' })).toBe(true);
    expect(await navigateToNotificationData({ type: 'ai_response_ready', chat_uuid: 'c1' })).toBe(false);
    expect(await navigateToNotificationData({ type: 'kanban_task_completed' })).toBe(false);
    expect(navigate.mock.calls).toEqual([['/chat?id=c1']]);
  });
});
