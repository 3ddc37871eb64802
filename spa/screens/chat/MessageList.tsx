import { forwardRef, useEffect, useImperativeHandle, useMemo, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Virtuoso, type VirtuosoHandle } from 'react-virtuoso';
import type { Block } from '@/model/chat/chat-blocks';
import { Button, Spinner } from '@/ui';
import { daySeparators, type DayLabel } from './day-separators';
import { useFirstItemIndex } from './first-item-index';
import { AT_BOTTOM_PX, useFollowBottom } from './follow-bottom';
import { isOwnQuestion, MessageBlock } from './MessageBlock';

export interface MessageListProps {
  blocks: Block[];
  ownNickname: string | null;
  flashId: string | null;
  hasOlder: boolean;
  loadingOlder: boolean;
  onReachTop: () => void;
}

export interface MessageListHandle {
  /** Brings the block into view, centred. */
  showBlock(hash: string): void;
}

interface ListContext {
  hasOlder: boolean;
  loadingOlder: boolean;
}

function ListTop({ context }: { context?: ListContext }) {
  const { t } = useTranslation();
  if (context?.loadingOlder) {
    return (
      <div className="message-list__top">
        <Spinner size="sm" label={t('chat_view.loading_older')} />
      </div>
    );
  }
  return <div className="message-list__top">{context?.hasOlder ? null : t('chat_view.start_of_chat')}</div>;
}

const COMPONENTS = { Header: ListTop };

function DaySeparator({ label }: { label: DayLabel }) {
  const { t, i18n } = useTranslation();
  const text =
    label.kind === 'today'
      ? t('chat_view.day_today')
      : label.kind === 'yesterday'
        ? t('chat_view.day_yesterday')
        : new Intl.DateTimeFormat(i18n.language, {
            weekday: 'long',
            day: 'numeric',
            month: 'long',
            ...(label.withYear ? { year: 'numeric' } : {}),
          }).format(new Date(label.at));
  return (
    <div className="message-day" role="separator" data-testid="message-day">
      <span>{text}</span>
    </div>
  );
}

/**
 * The open chat's blocks, virtualised: it opens at the end of the newest block, keeps its place when
 * older pages are put before the shown ones, and follows new blocks while the reader is at the
 * bottom. A reader who scrolled up gets "Jump to latest" with the number of blocks that came since.
 */
export const MessageList = forwardRef<MessageListHandle, MessageListProps>(function MessageList(
  { blocks, ownNickname, flashId, hasOlder, loadingOlder, onReachTop },
  ref,
) {
  const { t } = useTranslation();
  const list = useRef<VirtuosoHandle>(null);
  const keys = useMemo(() => blocks.map((block) => block.message_hash), [blocks]);
  const firstItemIndex = useFirstItemIndex(keys);
  // The list opens at the newest block; later changes of the data do not move it there again.
  const [initialIndex] = useState(() => Math.max(0, blocks.length - 1));
  const context = useMemo(() => ({ hasOlder, loadingOlder }), [hasOlder, loadingOlder]);
  // A new day's label is drawn at the end of the block before it, and the first block's only once
  // nothing older is left to load: a page put before the list then never changes the height of a
  // block already on screen, which would move the reader.
  const days = useMemo(() => {
    const marks = daySeparators(blocks, new Date());
    const after = new Map<string, DayLabel>();
    blocks.forEach((block, i) => {
      const next = blocks[i + 1];
      const label = next && marks.get(next.message_hash);
      if (label) after.set(block.message_hash, label);
    });
    return { first: blocks[0] ? marks.get(blocks[0].message_hash) : undefined, after };
  }, [blocks]);

  // The newest block the reader had seen when they scrolled away; null while following.
  const [leftAt, setLeftAt] = useState<string | null>(null);
  const latestKey = useRef<string | null>(null);
  latestKey.current = keys[keys.length - 1] ?? null;
  const follow = useFollowBottom((following) => setLeftAt(following ? null : latestKey.current));

  const toLatest = () => {
    follow.resume();
    list.current?.scrollToIndex({ index: 'LAST', align: 'end' });
  };

  // The user's own new message: follow it and its answers, wherever the reader was.
  const lastBlock = blocks[blocks.length - 1];
  const previousLast = useRef(latestKey.current);
  useEffect(() => {
    const last = lastBlock?.message_hash ?? null;
    if (last === previousLast.current) return;
    previousLast.current = last;
    if (lastBlock && isOwnQuestion(lastBlock.question, ownNickname) && !follow.following()) toLatest();
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [lastBlock, ownNickname]);

  const seenIndex = leftAt === null ? -1 : keys.indexOf(leftAt);
  const unseen = leftAt === null || seenIndex < 0 ? 0 : keys.length - 1 - seenIndex;

  useImperativeHandle(
    ref,
    () => ({
      showBlock(hash: string) {
        const index = keys.indexOf(hash);
        if (index < 0) return;
        follow.stop();
        list.current?.scrollToIndex({ index, align: 'center' });
      },
    }),
    [keys, follow],
  );

  return (
    <div className="message-list-frame">
      <Virtuoso
        ref={list}
        className="message-list"
        data-testid="message-list"
        data={blocks}
        context={context}
        components={COMPONENTS}
        firstItemIndex={firstItemIndex}
        initialTopMostItemIndex={{ index: initialIndex, align: 'end' }}
        alignToBottom
        atBottomThreshold={AT_BOTTOM_PX}
        followOutput={follow.followOutput}
        atBottomStateChange={follow.atBottomStateChange}
        totalListHeightChanged={follow.heightChanged}
        scrollerRef={follow.scrollerRef}
        increaseViewportBy={{ top: 600, bottom: 300 }}
        startReached={() => {
          if (hasOlder && !loadingOlder) onReachTop();
        }}
        computeItemKey={(_, block) => block.message_hash}
        itemContent={(_, block) => {
          const opening = !hasOlder && block === blocks[0] ? days.first : undefined;
          const next = days.after.get(block.message_hash);
          return (
            <>
              {opening && <DaySeparator label={opening} />}
              <MessageBlock block={block} ownNickname={ownNickname} flashId={flashId} />
              {next && <DaySeparator label={next} />}
            </>
          );
        }}
      />
      {leftAt !== null && (
        <Button variant="secondary" size="sm" className="message-list__latest" onClick={toLatest} testId="jump-to-latest">
          {t('chat_view.jump_to_latest')}
          {unseen > 0 && (
            <span className="message-list__unseen" data-testid="jump-to-latest-count" aria-label={t('chat_view.new_messages', { count: unseen })}>
              {unseen > 99 ? '99+' : unseen}
            </span>
          )}
        </Button>
      )}
    </div>
  );
});
